/* The smallest program that shows the defect of clang's MSP430 back end that
 * tests/translator/clang_defect.py finds (clang 14, 19 and 21): the byte of
 * v is shifted unless 113 > 255 >> 2, and then it is the low byte of the
 * word loaded from g4, which clang stores into g5 whole, as if widened. */
#include <stdint.h>

int32_t g4;
uint64_t g5;
int32_t g6;

static uint8_t shift_left(uint8_t left, int32_t right)
{
    return (right < 0 || right >= 32 || (uint32_t)left > ((uint32_t)255 >> right)) ? left
                                                                                  : (uint8_t)((uint32_t)left << right);
}

void f(void)
{
    int32_t v = g4;
    g5 = shift_left(v, 2);
    g6 = v + 1;
}
