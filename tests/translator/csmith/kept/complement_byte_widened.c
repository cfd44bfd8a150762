/* Written, not reduced: Csmith's programs hardly ever make clang write
 * inv.b on a register whose high byte is set and then read the whole word.
 * Here the low byte of a 16-bit value's complement is stored as a byte and
 * added as a word: clang writes `inv.b r12`, `mov.b r12, &g_2` and
 * `add r12, &g_3`, where the add needs the high byte that inv.b cleared. */
#include "csmith.h"

static volatile int16_t g_1 = 0x1234;
static uint8_t g_2;
static uint16_t g_3 = 7;

static void func_1(int16_t l_1)
{
    uint8_t l_2 = ~l_1;
    g_2 = l_2;
    g_3 += l_2;
}

int main(int argc, char* argv[])
{
    int print_hash_value = 0;
    if (argc == 2 && strcmp(argv[1], "1") == 0)
        print_hash_value = 1;
    platform_main_begin();
    crc32_gentab();
    func_1(g_1);
    transparent_crc(g_2, "g_2", print_hash_value);
    transparent_crc(g_3, "g_3", print_hash_value);
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}
