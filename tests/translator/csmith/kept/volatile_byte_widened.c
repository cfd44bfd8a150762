/* Seed 30110, reduced: a byte of a volatile 32-bit global, which the safe
 * shift gives back unshifted (113 > 255 >> 2), widened to 64 bits. clang's
 * MSP430 back end (14, 19 and 21 alike) loads the volatile word whole,
 * compares its low byte, and on the path without the shift stores the word
 * with its high byte still in: g_5[2][0] is DE71h in DOS, 71h on the host.
 * The MSP430 assembly is wrong already; the 8086 code does what it says. */
#include "csmith.h"

static volatile int32_t g_4 = 0x3606DE71L;
static uint64_t g_5[3][4];

static uint32_t func_1(void)
{
    g_5[2][0] = safe_lshift_func_uint8_t_u_s(g_4, 2);
    return g_5[2][2];
}

int main(int argc, char* argv[])
{
    int i, j;
    int print_hash_value = 0;
    if (argc == 2 && strcmp(argv[1], "1") == 0)
        print_hash_value = 1;
    platform_main_begin();
    crc32_gentab();
    func_1();
    for (i = 0; i < 3; i++)
        for (j = 0; j < 4; j++)
            transparent_crc(g_5[i][j], "g_5[i][j]", print_hash_value);
    platform_main_end(crc32_context ^ 0xFFFFFFFFUL, print_hash_value);
    return 0;
}
