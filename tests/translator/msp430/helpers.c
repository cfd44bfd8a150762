/* The helper routines that clang's MSP430 code calls, for the MSP430
 * simulator: the oracle's own, apart from translator/runtime/mspabi.S, with
 * its choices where C leaves the result undefined (x / 0 all ones, x % 0 x,
 * a shift count an unsigned word that may pass the width). Compiled with
 * -ffreestanding and only shifts by one and additions, so that nothing in it
 * calls a helper; sim.py refuses a build in which one calls itself. */
#include <stddef.h>
#include <stdint.h>

/* the quotient of n / d in *q and the remainder, one bit at a time */
static uint16_t udivmod16(uint16_t n, uint16_t d, uint16_t* q)
{
    uint16_t r = 0;
    for (int i = 0; i < 16; ++i) {
        r = (uint16_t)(r << 1 | n >> 15);
        n = (uint16_t)(n << 1);
        if (r >= d) {
            r = (uint16_t)(r - d);
            n |= 1;
        }
    }
    *q = n;
    return r;
}

static uint32_t udivmod32(uint32_t n, uint32_t d, uint32_t* q)
{
    uint32_t r = 0;
    for (int i = 0; i < 32; ++i) {
        r = r << 1 | n >> 31;
        n <<= 1;
        if (r >= d) {
            r -= d;
            n |= 1;
        }
    }
    *q = n;
    return r;
}

static uint64_t udivmod64(uint64_t n, uint64_t d, uint64_t* q)
{
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) {
        r = r << 1 | n >> 63;
        n <<= 1;
        if (r >= d) {
            r -= d;
            n |= 1;
        }
    }
    *q = n;
    return r;
}

uint16_t __mspabi_mpyi(uint16_t a, uint16_t b)
{
    uint16_t p = 0;
    for (; b != 0; b >>= 1, a = (uint16_t)(a << 1)) {
        if (b & 1) {
            p = (uint16_t)(p + a);
        }
    }
    return p;
}

/* the low 32 bits from three 16-bit products, each a bit at a time over its
 * second operand, which is quicker than 32 bits at a time over the whole */
static uint32_t mul16_32(uint16_t a, uint16_t b)
{
    uint32_t p = 0;
    uint32_t wide = a;
    for (; b != 0; b >>= 1, wide <<= 1) {
        if (b & 1) {
            p += wide;
        }
    }
    return p;
}

uint32_t __mspabi_mpyl(uint32_t a, uint32_t b)
{
    uint16_t a_low = (uint16_t)a, b_low = (uint16_t)b;
    uint16_t cross =
        (uint16_t)(__mspabi_mpyi((uint16_t)(a >> 16), b_low) + __mspabi_mpyi(a_low, (uint16_t)(b >> 16)));
    return mul16_32(a_low, b_low) + ((uint32_t)cross << 16);
}

uint64_t sim_mpyll(uint64_t a, uint64_t b)
{
    uint64_t p = 0;
    for (; b != 0; b >>= 1, a <<= 1) {
        if (b & 1) {
            p += a;
        }
    }
    return p;
}

uint16_t __mspabi_divu(uint16_t n, uint16_t d)
{
    uint16_t q;
    udivmod16(n, d, &q);
    return q;
}

uint16_t __mspabi_remu(uint16_t n, uint16_t d)
{
    uint16_t q;
    return udivmod16(n, d, &q);
}

/* signed division by the magnitudes: the quotient negative when the signs
 * differ, the remainder with the dividend's sign; by 0 all ones, the
 * remainder the dividend, as for every width */
int16_t __mspabi_divi(int16_t n, int16_t d)
{
    uint16_t q;
    if (d == 0) {
        return -1;
    }
    udivmod16(n < 0 ? (uint16_t) - (uint16_t)n : (uint16_t)n, d < 0 ? (uint16_t) - (uint16_t)d : (uint16_t)d,
              &q);
    return (int16_t)((n < 0) != (d < 0) ? (uint16_t)-q : q);
}

int16_t __mspabi_remi(int16_t n, int16_t d)
{
    uint16_t q, r;
    if (d == 0) {
        return n;
    }
    r = udivmod16(n < 0 ? (uint16_t) - (uint16_t)n : (uint16_t)n,
                  d < 0 ? (uint16_t) - (uint16_t)d : (uint16_t)d, &q);
    return (int16_t)(n < 0 ? (uint16_t)-r : r);
}

uint32_t __mspabi_divul(uint32_t n, uint32_t d)
{
    uint32_t q;
    udivmod32(n, d, &q);
    return q;
}

uint32_t __mspabi_remul(uint32_t n, uint32_t d)
{
    uint32_t q;
    return udivmod32(n, d, &q);
}

int32_t __mspabi_divli(int32_t n, int32_t d)
{
    uint32_t q;
    if (d == 0) {
        return -1;
    }
    udivmod32(n < 0 ? -(uint32_t)n : (uint32_t)n, d < 0 ? -(uint32_t)d : (uint32_t)d, &q);
    return (int32_t)((n < 0) != (d < 0) ? -q : q);
}

int32_t __mspabi_remli(int32_t n, int32_t d)
{
    uint32_t q, r;
    r = udivmod32(n < 0 ? -(uint32_t)n : (uint32_t)n, d < 0 ? -(uint32_t)d : (uint32_t)d, &q);
    return (int32_t)(n < 0 ? -r : r);
}

uint64_t sim_divull(uint64_t n, uint64_t d)
{
    uint64_t q;
    udivmod64(n, d, &q);
    return q;
}

uint64_t sim_remull(uint64_t n, uint64_t d)
{
    uint64_t q;
    return udivmod64(n, d, &q);
}

int64_t sim_divlli(int64_t n, int64_t d)
{
    uint64_t q;
    if (d == 0) {
        return -1;
    }
    udivmod64(n < 0 ? -(uint64_t)n : (uint64_t)n, d < 0 ? -(uint64_t)d : (uint64_t)d, &q);
    return (int64_t)((n < 0) != (d < 0) ? -q : q);
}

int64_t sim_remlli(int64_t n, int64_t d)
{
    uint64_t q, r;
    r = udivmod64(n < 0 ? -(uint64_t)n : (uint64_t)n, d < 0 ? -(uint64_t)d : (uint64_t)d, &q);
    return (int64_t)(n < 0 ? -r : r);
}

/* shifts one bit at a time, count times: a count past the width shifts every bit out, at
 * once rather than in as many steps as the count */
uint32_t __mspabi_slll(uint32_t x, uint16_t count)
{
    if (count >= 32) {
        return 0;
    }
    for (; count != 0; --count) {
        x <<= 1;
    }
    return x;
}

uint32_t __mspabi_srll(uint32_t x, uint16_t count)
{
    if (count >= 32) {
        return 0;
    }
    for (; count != 0; --count) {
        x >>= 1;
    }
    return x;
}

int32_t __mspabi_sral(int32_t x, uint16_t count)
{
    if (count >= 32) {
        return x < 0 ? -1 : 0;
    }
    for (; count != 0; --count) {
        x >>= 1;
    }
    return x;
}

uint64_t __ashldi3(uint64_t x, uint16_t count)
{
    if (count >= 64) {
        return 0;
    }
    for (; count != 0; --count) {
        x <<= 1;
    }
    return x;
}

uint64_t __lshrdi3(uint64_t x, uint16_t count)
{
    if (count >= 64) {
        return 0;
    }
    for (; count != 0; --count) {
        x >>= 1;
    }
    return x;
}

int64_t __ashrdi3(int64_t x, uint16_t count)
{
    if (count >= 64) {
        return x < 0 ? -1 : 0;
    }
    for (; count != 0; --count) {
        x >>= 1;
    }
    return x;
}

/* a * b wrapped; *overflow 1 when the product does not fit in 32 bits: the
 * 64-bit product of the operands extended with their signs is exact */
int32_t __mulosi4(int32_t a, int32_t b, int16_t* overflow)
{
    int64_t p = (int64_t)sim_mpyll((uint64_t)(int64_t)a, (uint64_t)(int64_t)b);
    *overflow = p != (int64_t)(int32_t)p;
    return (int32_t)p;
}

/* a * b wrapped; *overflow 1 when the product does not fit in 64 bits: the
 * magnitudes' 128-bit product, word by word, must stay below 2^63, or be 2^63
 * exactly when the product is negative */
int64_t __mulodi4(int64_t a, int64_t b, int16_t* overflow)
{
    uint64_t ma = a < 0 ? -(uint64_t)a : (uint64_t)a;
    uint64_t mb = b < 0 ? -(uint64_t)b : (uint64_t)b;
    uint64_t low = 0, high = 0;
    uint64_t add_low = mb, add_high = 0;
    for (; ma != 0; ma >>= 1) {
        if (ma & 1) {
            uint64_t sum = low + add_low;
            high += add_high + (sum < low);
            low = sum;
        }
        add_high = add_high << 1 | add_low >> 63;
        add_low <<= 1;
    }
    int negative = (a < 0) != (b < 0);
    uint64_t limit = (uint64_t)1 << 63;
    *overflow = high != 0 || low > limit || (low == limit && !negative);
    return (int64_t)(negative ? -low : low);
}

void* memcpy(void* dest, const void* src, size_t count)
{
    unsigned char* d = dest;
    const unsigned char* s = src;
    while (count-- != 0) {
        *d++ = *s++;
    }
    return dest;
}

/* backwards when the destination lies above the source, unsigned */
void* memmove(void* dest, const void* src, size_t count)
{
    unsigned char* d = dest;
    const unsigned char* s = src;
    if ((uintptr_t)d <= (uintptr_t)s) {
        while (count-- != 0) {
            *d++ = *s++;
        }
    } else {
        while (count-- != 0) {
            d[count] = s[count];
        }
    }
    return dest;
}

void* memset(void* dest, int c, size_t count)
{
    unsigned char* d = dest;
    while (count-- != 0) {
        *d++ = (unsigned char)c;
    }
    return dest;
}
