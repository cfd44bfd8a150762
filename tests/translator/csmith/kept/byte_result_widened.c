/* Written, not reduced: two byte results that clang reads as whole words,
 * which Csmith's programs hardly ever make it do. func_1 stores the low byte
 * of a 16-bit value's complement and adds it as a word: `inv.b r12`, then
 * `add r12, &g_4`. func_2 keeps a 16-bit value in r10 across a call, adds a
 * byte to its low byte and adds the result as a word: `add.b &g_2, r10`, then
 * `add r10, &g_4`. Each add needs the high byte that the byte operation
 * cleared. */
#include "csmith.h"

static volatile int16_t g_1 = 0x1234;
static volatile uint8_t g_2 = 0x56;
static uint8_t g_3;
static uint16_t g_4 = 7;

static void func_1(int16_t l_1)
{
    uint8_t l_2 = ~l_1;
    g_3 = l_2;
    g_4 += l_2;
}

static void func_2(int print_hash_value)
{
    uint16_t l_1 = g_1;
    uint8_t l_2;
    transparent_crc(l_1, "l_1", print_hash_value);
    l_2 = l_1 + g_2;
    g_3 = l_2;
    g_4 += l_2;
}

int main(int argc, char* argv[])
{
    int print_hash_value = 0;
    if (argc == 2 && strcmp(argv[1], "1") == 0)
        print_hash_value = 1;
    platform_main_begin();
    crc32_gentab();
    func_1(g_1);
    transparent_crc(g_3, "g_3", print_hash_value);
    transparent_crc(g_4, "g_4", print_hash_value);
    func_2(print_hash_value);
    transparent_crc(g_3, "g_3", print_hash_value);
    transparent_crc(g_4, "g_4", print_hash_value);
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}
