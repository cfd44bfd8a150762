// ARITH: the arithmetic that the DOS build leaves to the helper routines
// (translator/runtime/mspabi.S) and to the translator, on inputs that the
// compiler cannot see. The host build prints the same lines from its own
// arithmetic; tests/translator/arith/run compares the two. With /S it prints
// one line for each group instead: how many lines it made and their hash;
// letters pick groups (see siloset_main).
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "driver/driver.h"
#include "rt/rt.h"

#ifdef __MSP430__
// The helpers themselves, for the results that C leaves undefined; on the
// host, edge_* compute what mspabi.S promises.
extern "C" {
// The asm labels bind each edge_* name to the helper's own symbol. A call therefore reaches the
// helper even where the compiler could treat / or % as undefined, as with a zero divisor.
uint16_t edge_divu(uint16_t, uint16_t) __asm__("__mspabi_divu");
uint16_t edge_remu(uint16_t, uint16_t) __asm__("__mspabi_remu");
int16_t edge_divi(int16_t, int16_t) __asm__("__mspabi_divi");
int16_t edge_remi(int16_t, int16_t) __asm__("__mspabi_remi");
uint32_t edge_divul(uint32_t, uint32_t) __asm__("__mspabi_divul");
uint32_t edge_remul(uint32_t, uint32_t) __asm__("__mspabi_remul");
int32_t edge_divli(int32_t, int32_t) __asm__("__mspabi_divli");
int32_t edge_remli(int32_t, int32_t) __asm__("__mspabi_remli");
uint32_t edge_slll(uint32_t, uint16_t) __asm__("__mspabi_slll");
uint32_t edge_srll(uint32_t, uint16_t) __asm__("__mspabi_srll");
int32_t edge_sral(int32_t, uint16_t) __asm__("__mspabi_sral");
// Declared without parameters because the operands travel in registers that a C prototype would
// not describe. shifted_by takes these addresses and arith_shift64 does the loading.
void __ashldi3();
void __lshrdi3();
void __ashrdi3();
// shift64.S: out[0..3] = helper(x in r12..r15, n on the stack), with AX not r15 at the call
void arith_shift64(void (*helper)(), const uint64_t* x, uint16_t n, uint16_t out[4]);
// The flag pointer is int16_t* because int has 16 bits on this target. The helper writes a whole
// word through it.
int32_t edge_mulosi4(int32_t, int32_t, int16_t*) __asm__("__mulosi4");
int64_t edge_mulodi4(int64_t, int64_t, int16_t*) __asm__("__mulodi4");
// the helpers that take their operands in r8..r11 and r12..r15
void __mspabi_mpyll();
// As with the shifts, just the addresses are used: builtins64 holds them and arith_call64 places
// the operands.
void __mspabi_divull();
void __mspabi_remull();
void __mspabi_divlli();
void __mspabi_remlli();
// call64.s: out[0..3] = helper(n in r8..r11, d in r12..r15), out[4..7] = r8..r11 after it
void arith_call64(void (*helper)(), const uint64_t* n, const uint64_t* d, uint16_t out[8]);
}
#endif

namespace {

// The length comes from the array's type, so passing a pointer fails to compile instead of giving
// a wrong count.
template <typename T, size_t N> constexpr size_t count(const T (&)[N])
{
    return N;
}

// The value through a volatile box: the optimiser cannot know it.
template <typename T> T opaque(T value)
{
    // A volatile write and read must both happen, so the compiler has to assume that anything came
    // back. Without this step it could fold the operations on constant operands and no helper or
    // generated instruction would be exercised.
    volatile T box = value;
    return box;
}

// ---- output: a line at a time, printed, or with /S counted and hashed

char line[200];
// Characters in the line under construction. It stays at 199 or less, and end_line sets it back to
// 0, so each line must be finished before the next one starts.
uint16_t line_length;
// Set by siloset_main before the first group runs. begin_group, end_line and end_group must all
// see the same value, or headings and lines would mix with the summary.
bool summary;
const char* group_name;
uint16_t group_lines;
uint32_t group_hash;

void put_char(char c)
{
    // One byte stays free for the terminator that end_line writes at line[line_length]. Characters
    // past the 199th are dropped, from the printed line and from the hash alike.
    if (line_length < sizeof line - 1) {
        line[line_length++] = c;
    }
}

void put_text(const char* text)
{
    while (*text != '\0') {
        put_char(*text++);
    }
}

void put_hex(uint16_t value, int16_t digits)
{
    // The shift goes down from the top digit: four digits use 12, 8, 4 and 0. It has to be signed,
    // since the loop ends when it reaches -4. put_hex(0x5A, 2) shifts by 4 for the 5 and then by 0
    // for the A.
    for (int16_t shift = static_cast<int16_t>(4 * (digits - 1)); shift >= 0;
         shift = static_cast<int16_t>(shift - 4)) {
        put_char("0123456789ABCDEF"[(value >> shift) & 15]);
    }
}

void put8(uint8_t value)
{
    put_char(' ');
    put_hex(value, 2);
}

void put16(uint16_t value)
{
    put_char(' ');
    put_hex(value, 4);
}

void put32(uint32_t value)
{
    put_char(' ');
    // put_hex takes 16 bits, so wider values go out in words, the high word first, to read as one
    // number.
    put_hex(static_cast<uint16_t>(value >> 16), 4);
    put_hex(static_cast<uint16_t>(value), 4);
}

void put64(uint64_t value)
{
    put_char(' ');
    put_hex(static_cast<uint16_t>(value >> 48), 4);
    put_hex(static_cast<uint16_t>(value >> 32), 4);
    put_hex(static_cast<uint16_t>(value >> 16), 4);
    put_hex(static_cast<uint16_t>(value), 4);
}

// in place of a result that C leaves undefined
void put_none(int16_t digits)
{
    put_char(' ');
    // As many dashes as the number would have digits, so the columns stay in place whether or not
    // there is a result.
    while (digits-- > 0) {
        put_char('-');
    }
}

void end_line()
{
    line[line_length] = '\0';
    if (summary) {
        // The loop goes one step past the last character to take in the newline that the printed
        // form would have. Line breaks therefore count in the hash: "ab" then "c" differs from "a"
        // then "bc".
        for (uint16_t i = 0; i <= line_length; ++i) {
            const uint8_t c = i < line_length ? static_cast<uint8_t>(line[i]) : '\n';
            // The product must wrap modulo 2^32, which uint32_t ensures on both builds whatever
            // the size of int.
            group_hash = (group_hash ^ c) * 16777619u;  // FNV-1a
        }
    } else {
        rt_printf("%s\n", line);
    }
    ++group_lines;
    line_length = 0;
}

void begin_group(const char* name)
{
    group_name = name;
    group_lines = 0;
    // The 32-bit FNV-1a starting value. Setting it for each group keeps a group's hash independent
    // of which groups ran before it.
    group_hash = 2166136261u;
    if (!summary) {
        rt_printf("== %s\n", name);
    }
}

void end_group()
{
    if (summary) {
        // The hash is printed as two 16-bit halves because unsigned has 16 bits on the DOS build.
        // The casts make each argument the type that its format reads.
        rt_printf("%s: %d lines, hash %04X%04X\n", group_name, static_cast<int>(group_lines),
                  static_cast<unsigned>(group_hash >> 16), static_cast<unsigned>(group_hash & 0xFFFF));
    }
}

// The six comparisons signed (bits 0-5) and unsigned (bits 6-11): <, <=, >, >=, ==, !=
template <typename S, typename U> uint16_t compare_mask(U a, U b)
{
    // Both readings use the same bits; S is named by the caller and U is deduced. For int8_t with
    // a = 0x80 and b = 0x01, -128 < 1 sets bits 0, 1 and 5, while 128 > 1 sets bits 8, 9 and 11,
    // giving 0B23. Equal operands give 069A.
    const S sa = static_cast<S>(a);
    const S sb = static_cast<S>(b);
    const bool results[] = {(sa < sb), (sa <= sb), (sa > sb), (sa >= sb), (sa == sb), (sa != sb),
                            (a < b),   (a <= b),   (a > b),   (a >= b),   (a == b),   (a != b)};
    uint16_t mask = 0;
    for (size_t i = 0; i < count(results); ++i) {
        if (results[i]) {
            mask |= static_cast<uint16_t>(1U << i);
        }
    }
    return mask;
}

// ---- the operands: zero, one, small numbers, the ends of the signed and
// unsigned ranges and their neighbours, and patterns

const uint8_t values8[] = {0x00, 0x01, 0x02, 0x0A, 0x55, 0x7F, 0x80, 0x81, 0xAA, 0xFE, 0xFF};

// control takes entries 10 and 16 by index (0x1234 and 0xFC18, which is -1000 signed). An
// insertion before them changes its operands as well as adding lines here.
const uint16_t values16[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0007, 0x000A, 0x007F, 0x0080, 0x00FF, 0x0100,
                             0x1234, 0x7FFE, 0x7FFF, 0x8000, 0x8001, 0xAAAA, 0xFC18, 0xFFFE, 0xFFFF};

const uint32_t values32[] = {0x00000000, 0x00000001, 0x00000002, 0x00000003, 0x0000000A, 0x0000FFFF,
                             0x00010000, 0x00010001, 0x000F4240, 0x12345678, 0x7FFFFFFF, 0x80000000,
                             0x80000001, 0xDEADBEEF, 0xFFF0BDC0, 0xFFFFFFFE, 0xFFFFFFFF};

// varargs picks entries 5, 10, 13 and 16 by index, and control pairs entries from both ends, so
// the order matters beyond the nested loops that use the whole table.
const uint64_t values64[] = {0x0000000000000000, 0x0000000000000001, 0x0000000000000002, 0x0000000000000003,
                             0x000000000000000A, 0x00000000DEADBEEF, 0x00000000FFFFFFFF, 0x0000000100000000,
                             0x0000000100000001, 0x000000E8D4A51000, 0x123456789ABCDEF0, 0x7FFFFFFFFFFFFFFF,
                             0x8000000000000000, 0x8000000000000001, 0xFFFFFF172B5AF000, 0xFFFFFFFF00000000,
                             0xFFFFFFFFFFFFFFFE, 0xFFFFFFFFFFFFFFFF};

// ---- multiply, divide, remainder and compare, for every pair of operands

void bytes()
{
    begin_group("8 bits: a b | + - * | / % unsigned | / % signed | extended | compare");
    for (size_t i = 0; i < count(values8); ++i) {
        for (size_t j = 0; j < count(values8); ++j) {
            // Each operand passes through opaque once, and everything on the line is then worked
            // out from these two unknown values.
            const uint8_t a = opaque(values8[i]);
            const uint8_t b = opaque(values8[j]);
            const int8_t sa = static_cast<int8_t>(a);
            const int8_t sb = static_cast<int8_t>(b);
            put8(a);
            put8(b);
            put_text(" |");
            // The operands are promoted to int and the cast cuts the result back to a byte: 0xFF +
            // 0x02 is 0x101 and prints as 01.
            put8(static_cast<uint8_t>(a + b));
            put8(static_cast<uint8_t>(a - b));
            put8(static_cast<uint8_t>(a * b));
            put_text(" |");
            // Zero is the one divisor to leave out at this width. The wider groups must also leave
            // out the most negative number by -1.
            if (b != 0) {
                put8(static_cast<uint8_t>(a / b));
                put8(static_cast<uint8_t>(a % b));
                put8(static_cast<uint8_t>(sa / sb));  // -128 / -1 is 128 in int, -128 as a byte
                put8(static_cast<uint8_t>(sa % sb));
            } else {
                put_none(2);
                put_none(2);
                put_none(2);
                put_none(2);
            }
            put_text(" |");
            // Sign extension to 16 and 32 bits, then zero extension of the same b. With both bytes
            // 0x80 the line shows FF80, FFFFFF80 and 00000080.
            put16(static_cast<uint16_t>(static_cast<int16_t>(sa)));
            put32(static_cast<uint32_t>(static_cast<int32_t>(sb)));
            put32(static_cast<uint32_t>(b));
            put_text(" |");
            put16(compare_mask<int8_t>(a, b));
            end_line();
        }
    }
    end_group();
}

void words()
{
    begin_group("16 bits: a b | * | / % unsigned | / % signed | 32-bit products | compare");
    for (size_t i = 0; i < count(values16); ++i) {
        for (size_t j = 0; j < count(values16); ++j) {
            const uint16_t a = opaque(values16[i]);
            const uint16_t b = opaque(values16[j]);
            const int16_t sa = static_cast<int16_t>(a);
            const int16_t sb = static_cast<int16_t>(b);
            put16(a);
            put16(b);
            put_text(" |");
            // The cast keeps the product unsigned. On a host with 32-bit int, two uint16_t
            // operands would be promoted to signed int, and 0xFFFF * 0xFFFF would overflow it;
            // unsigned wraps, and the low word is 0001.
            put16(static_cast<uint16_t>(static_cast<unsigned>(a) * b));
            put_text(" |");
            if (b != 0) {
                put16(static_cast<uint16_t>(a / b));
                put16(static_cast<uint16_t>(a % b));
            } else {
                put_none(4);
                put_none(4);
            }
            put_text(" |");
            // -32768 / -1 is 32768, which a 16-bit int cannot hold, so the DOS build has no
            // defined result. The host could compute it in a wider int, but must print dashes too
            // for the lines to match. The edges group covers this pair.
            if (sb != 0 && !(sa == INT16_MIN && sb == -1)) {
                put16(static_cast<uint16_t>(sa / sb));  // -32768 / 1: an 8086 idiv would trap
                put16(static_cast<uint16_t>(sa % sb));
            } else {
                put_none(4);
                put_none(4);
            }
            put_text(" |");
            // Widening one operand before the multiply asks for the full product. For 0xFFFF by
            // 0xFFFF the unsigned column is FFFE0001, and the signed one, -1 * -1, is 00000001.
            put32(static_cast<uint32_t>(a) * b);
            put32(static_cast<uint32_t>(static_cast<int32_t>(sa) * sb));
            put_text(" |");
            put16(compare_mask<int16_t>(a, b));
            end_line();
        }
    }
    end_group();
}

void longs()
{
    begin_group("32 bits: a b | * | / % unsigned | / % signed | 64-bit products | compare");
    for (size_t i = 0; i < count(values32); ++i) {
        for (size_t j = 0; j < count(values32); ++j) {
            const uint32_t a = opaque(values32[i]);
            const uint32_t b = opaque(values32[j]);
            const int32_t sa = static_cast<int32_t>(a);
            const int32_t sb = static_cast<int32_t>(b);
            put32(a);
            put32(b);
            put_text(" |");
            put32(a * b);
            put_text(" |");
            if (b != 0) {
                put32(a / b);
                put32(a % b);
            } else {
                put_none(8);
                put_none(8);
            }
            put_text(" |");
            // Here the quotient 2^31 does not fit on the host either, and a processor's divide
            // instruction may trap on it. C leaves the remainder undefined together with the
            // quotient, so both columns get dashes.
            if (sb != 0 && !(sa == INT32_MIN && sb == -1)) {
                put32(static_cast<uint32_t>(sa / sb));
                put32(static_cast<uint32_t>(sa % sb));
            } else {
                put_none(8);
                put_none(8);
            }
            put_text(" |");
            // The full 64-bit products, beside the wrapped 32-bit one above. 0xFFFFFFFF by itself
            // gives FFFFFFFE00000001 unsigned and 0000000000000001 signed.
            put64(static_cast<uint64_t>(a) * b);
            put64(static_cast<uint64_t>(static_cast<int64_t>(sa) * sb));
            put_text(" |");
            put16(compare_mask<int32_t>(a, b));
            end_line();
        }
    }
    end_group();
}

void quads()
{
    begin_group("64 bits: a b | * | / % unsigned, (a / b) ^ a | / % signed | compare");
    for (size_t i = 0; i < count(values64); ++i) {
        for (size_t j = 0; j < count(values64); ++j) {
            const uint64_t a = opaque(values64[i]);
            const uint64_t b = opaque(values64[j]);
            const int64_t sa = static_cast<int64_t>(a);
            const int64_t sb = static_cast<int64_t>(b);
            put64(a);
            put64(b);
            put_text(" |");
            put64(a * b);
            put_text(" |");
            if (b != 0) {
                put64(a / b);
                put64(a % b);
                put64((a / b) ^ a);  // a is still wanted after the call: r8..r10 must survive it
            } else {
                put_none(16);
                put_none(16);
                put_none(16);
            }
            put_text(" |");
            // The same pair as in the narrower groups. The unsigned columns above still divide
            // these bits, since 0x8000000000000000 / 0xFFFFFFFFFFFFFFFF is plainly 0.
            if (sb != 0 && !(sa == INT64_MIN && sb == -1)) {
                put64(static_cast<uint64_t>(sa / sb));
                put64(static_cast<uint64_t>(sa % sb));
            } else {
                put_none(16);
                put_none(16);
            }
            put_text(" |");
            put16(compare_mask<int64_t>(a, b));
            end_line();
        }
    }
    end_group();
}

#ifndef __MSP430__
// what mspabi.S's __mulosi4 and __mulodi4 give: the wrapped product, *overflow 1 where it does
// not fit, else 0
int32_t edge_mulosi4(int32_t a, int32_t b, int16_t* overflow)
{
    // The builtin stores the wrapped product even when it reports overflow, so the value is
    // defined on every path. Its bool becomes the 1 or 0 that the flag word must hold.
    int32_t product;
    *overflow = __builtin_mul_overflow(a, b, &product);
    return product;
}
int64_t edge_mulodi4(int64_t a, int64_t b, int16_t* overflow)
{
    int64_t product;
    *overflow = __builtin_mul_overflow(a, b, &product);
    return product;
}
#endif

// __builtin_mul_overflow: the wrapped product and whether it overflowed,
// signed and unsigned, at each width
template <typename S, typename U> void put_overflow(U a, U b)
{
    // The same bits are multiplied as S and as U. For 0x7FFF by 0x0002 the product 65534 is too
    // big for int16_t but fits uint16_t, so the line shows "!=" and then FFFE twice. The two
    // wrapped products agree in their bits; the marks are what can differ.
    S product;
    const bool overflow = __builtin_mul_overflow(static_cast<S>(a), static_cast<S>(b), &product);
    U uproduct;
    const bool uoverflow = __builtin_mul_overflow(a, b, &uproduct);
    put_char(overflow ? '!' : '=');
    put_char(uoverflow ? '!' : '=');
    // The width of U picks the printer. All three branches are compiled for each U, which is why
    // the products are cast to the printer's type.
    if (sizeof(U) == 8) {
        put64(static_cast<uint64_t>(product));
        put64(static_cast<uint64_t>(uproduct));
    } else if (sizeof(U) == 4) {
        put32(static_cast<uint32_t>(product));
        put32(static_cast<uint32_t>(uproduct));
    } else {
        put16(static_cast<uint16_t>(product));
        put16(static_cast<uint16_t>(uproduct));
    }
}

void overflow_line64(uint64_t a, uint64_t b)
{
    put64(a);
    put64(b);
    put_text(" | ");
    put_overflow<int64_t>(opaque(a), opaque(b));
    // A start value that is neither 0 nor 1. If the helper left the word alone or wrote just one
    // byte of it, some of the 5A pattern would remain in the printed flag.
    int16_t overflowed = 0x5A5A;
    const int64_t product =
        edge_mulodi4(static_cast<int64_t>(opaque(a)), static_cast<int64_t>(opaque(b)), &overflowed);
    put_text(" |");
    put64(static_cast<uint64_t>(product));
    put16(static_cast<uint16_t>(overflowed));
    end_line();
}

// products whose high half differs from the sign of the low half in one word alone
const uint64_t wide64[] = {0x0000000100000000, 0x0000010000000000, 0x0001000000000000,
                           0x0100000000000000, 0xFFFF000000000000, 0xFFFFFF0000000000};

void overflows()
{
    begin_group("multiply with overflow: a b | signed, unsigned (! overflowed) | products");
    // Every other entry serves as a, with all entries as b: 10 by 19 lines for this width.
    for (size_t i = 0; i < count(values16); i += 2) {
        for (size_t j = 0; j < count(values16); ++j) {
            put16(values16[i]);
            put16(values16[j]);
            put_text(" | ");
            put_overflow<int16_t>(opaque(values16[i]), opaque(values16[j]));
            end_line();
        }
    }
    for (size_t i = 0; i < count(values32); ++i) {
        for (size_t j = 0; j < count(values32); ++j) {
            put32(values32[i]);
            put32(values32[j]);
            put_text(" | ");
            put_overflow<int32_t>(opaque(values32[i]), opaque(values32[j]));
            // and the helper itself, whose flag word is 1 or 0, not just 0 or not
            int16_t overflowed = 0x5A5A;
            const int32_t product = edge_mulosi4(static_cast<int32_t>(opaque(values32[i])),
                                                 static_cast<int32_t>(opaque(values32[j])), &overflowed);
            put_text(" |");
            put32(static_cast<uint32_t>(product));
            put16(static_cast<uint16_t>(overflowed));
            end_line();
        }
    }
    for (size_t i = 0; i < count(values64); ++i) {
        for (size_t j = 0; j < count(values64); ++j) {
            overflow_line64(values64[i], values64[j]);
        }
    }
    // The squares on the diagonal each reach another word of the high half. 2^32 squared is 2^64,
    // the lowest word; 2^40 gives 2^80, 2^48 gives 2^96 and 2^56 gives 2^112. The low 64 bits are
    // 0 in all four, so overflow shows in that one word alone.
    for (size_t i = 0; i < count(wide64); ++i) {
        for (size_t j = 0; j < count(wide64); ++j) {
            overflow_line64(wide64[i], wide64[j]);
        }
    }
    end_group();
}

// ---- shifts by every count of the width, the count unknown to the compiler

const uint8_t shifted8[] = {0x01, 0x81, 0xA5, 0xFF};
const uint16_t shifted16[] = {0x0001, 0x8001, 0xA5C3, 0xFFFF};
const uint32_t shifted32[] = {0x00000001, 0x80000001, 0xA5C3F00F, 0xFFFFFFFF};
// edges takes entry 1 of the 32-bit and 64-bit tables, and entry 2 of this one, by index.
const uint64_t shifted64[] = {0x0000000000000001, 0x8000000000000001, 0xA5C3F00F12345678, 0xFFFFFFFFFFFFFFFF};

void shifts()
{
    begin_group("shifts: n | for each x: x << n, x >> n, signed x >> n, x rotated left by n");
    // Counts stop below the width, here and in the loops that follow, because C defines no wider
    // shift for the 32-bit and 64-bit types. edges calls the helpers for those.
    for (uint16_t n = 0; n < 8; ++n) {
        const uint16_t count8 = opaque(n);
        put16(count8);
        put_text(" |");
        for (size_t i = 0; i < count(shifted8); ++i) {
            const uint8_t x = opaque(shifted8[i]);
            put8(static_cast<uint8_t>(x << count8));
            put8(static_cast<uint8_t>(x >> count8));
            // The conversion to int8_t comes first, so the shift copies the sign bit in. 0x81 by 1
            // gives C0 here and 40 in the unsigned column before it.
            put8(static_cast<uint8_t>(static_cast<int8_t>(x) >> count8));
            // A rotation from two shifts: 0x81 by 1 is 0x102 | 0x01, cut to 03. At n = 0 the mask
            // turns the right count of 8 into 0, so the result is x | x.
            put8(static_cast<uint8_t>((x << count8) | (x >> ((8 - count8) & 7))));
        }
        end_line();
    }
    for (uint16_t n = 0; n < 16; ++n) {
        const uint16_t count16 = opaque(n);
        put16(count16);
        put_text(" |");
        for (size_t i = 0; i < count(shifted16); ++i) {
            const uint16_t x = opaque(shifted16[i]);
            // Where int has 32 bits, x is promoted to it, and the largest case, 0xFFFF << 15,
            // still stays below 2^31, so no signed overflow arises.
            put16(static_cast<uint16_t>(x << count16));
            put16(static_cast<uint16_t>(x >> count16));
            put16(static_cast<uint16_t>(static_cast<int16_t>(x) >> count16));
            put16(static_cast<uint16_t>((x << count16) | (x >> ((16 - count16) & 15))));
        }
        end_line();
    }
    for (uint16_t n = 0; n < 32; ++n) {
        const uint16_t count32 = opaque(n);
        put16(count32);
        put_text(" |");
        for (size_t i = 0; i < count(shifted32); ++i) {
            const uint32_t x = opaque(shifted32[i]);
            put32(x << count32);
            put32(x >> count32);
            put32(static_cast<uint32_t>(static_cast<int32_t>(x) >> count32));
            // At this width the mask is a must: without it n = 0 would shift right by 32, which C
            // leaves undefined.
            put32((x << count32) | (x >> ((32 - count32) & 31)));
        }
        end_line();
    }
    for (uint16_t n = 0; n < 64; ++n) {
        const uint16_t count64 = opaque(n);
        put16(count64);
        put_text(" |");
        for (size_t i = 0; i < count(shifted64); ++i) {
            const uint64_t x = opaque(shifted64[i]);
            put64(x << count64);
            put64(x >> count64);
            put64(static_cast<uint64_t>(static_cast<int64_t>(x) >> count64));
        }
        end_line();
    }
    end_group();
}

// ---- the helpers' own results where C leaves them undefined: division by
// zero, the most negative number by -1, shifts by the width and more. The
// host computes what mspabi.S promises; the DOS build calls the helpers.

enum Builtin64 : uint8_t { MPYLL, DIVULL, REMULL, DIVLLI, REMLLI };

#ifdef __MSP430__
// The order must be that of Builtin64, since edge64 uses the enumerator as the index.
void (*const builtins64[])() = {__mspabi_mpyll, __mspabi_divull, __mspabi_remull, __mspabi_divlli,
                                __mspabi_remlli};

// the result, and whether r8..r11 (n) came back unchanged
uint64_t edge64(Builtin64 which, uint64_t n, uint64_t d, bool* kept)
{
    // Words 0 to 3 hold the result and words 4 to 7 hold r8..r11 as the helper left them, the
    // least significant word first in both halves.
    uint16_t out[8];
    arith_call64(builtins64[which], &n, &d, out);
    uint64_t after = 0;
    uint64_t result = 0;
    // Joins the words from the top down: out[3] is shifted left three times and ends in bits 48 to
    // 63. Words 0001, 0000, 0000, 8000 make 8000000000000001.
    for (int16_t i = 3; i >= 0; --i) {
        result = (result << 16) | out[i];
        after = (after << 16) | out[4 + i];
    }
    *kept = after == n;
    return result;
}

// Passes x by address and the count by value, as arith_shift64 expects, and rebuilds the 64-bit
// result from its four words. The three edge_* shifts below differ in the helper they hand over.
uint64_t shifted_by(void (*helper)(), uint64_t x, uint16_t n)
{
    uint16_t out[4];
    arith_shift64(helper, &x, n, out);
    uint64_t result = 0;
    for (int16_t i = 3; i >= 0; --i) {
        result = (result << 16) | out[i];
    }
    return result;
}
uint64_t edge_ashl64(uint64_t a, uint16_t n)
{
    return shifted_by(__ashldi3, a, n);
}
uint64_t edge_lshr64(uint64_t a, uint16_t n)
{
    return shifted_by(__lshrdi3, a, n);
}
int64_t edge_ashr64(int64_t a, uint16_t n)
{
    return static_cast<int64_t>(shifted_by(__ashrdi3, static_cast<uint64_t>(a), n));
}
#else
// what mspabi.S says of them: x / 0 is all ones and x % 0 is x, signed or
// not; the most negative number by -1 is itself, remainder 0; a shift by the
// width or more shifts every bit out
uint16_t edge_divu(uint16_t a, uint16_t b)
{
    return b == 0 ? 0xFFFF : a / b;
}
uint16_t edge_remu(uint16_t a, uint16_t b)
{
    return b == 0 ? a : a % b;
}
int16_t edge_divi(int16_t a, int16_t b)
{
    // The pair -32768, -1 returns a unchanged, the wrapped form of 32768. -1 for a zero divisor
    // has the same bits as the unsigned all ones.
    return b == 0 ? -1 : static_cast<int16_t>(a == INT16_MIN && b == -1 ? a : a / b);
}
int16_t edge_remi(int16_t a, int16_t b)
{
    // Any number leaves remainder 0 when divided by -1, so the test need not look for the most
    // negative a.
    return b == 0 ? a : static_cast<int16_t>(b == -1 ? 0 : a % b);
}
uint32_t edge_divul(uint32_t a, uint32_t b)
{
    return b == 0 ? 0xFFFFFFFF : a / b;
}
uint32_t edge_remul(uint32_t a, uint32_t b)
{
    return b == 0 ? a : a % b;
}
int32_t edge_divli(int32_t a, int32_t b)
{
    // The test for INT32_MIN by -1 has to come before the division, because evaluating it is
    // undefined in C and may trap on the host. Other dividends by -1 go through the ordinary
    // division.
    return b == 0 ? -1 : a == INT32_MIN && b == -1 ? a : a / b;
}
int32_t edge_remli(int32_t a, int32_t b)
{
    // Handling every -1 divisor here keeps INT32_MIN % -1 from being evaluated, which is as
    // undefined as the quotient.
    return b == 0 ? a : b == -1 ? 0 : a % b;
}
uint32_t edge_slll(uint32_t a, uint16_t n)
{
    // Counts of 32 and up are answered without a C shift, which has no defined result for them.
    return n >= 32 ? 0 : a << n;
}
uint32_t edge_srll(uint32_t a, uint16_t n)
{
    return n >= 32 ? 0 : a >> n;
}
int32_t edge_sral(int32_t a, uint16_t n)
{
    // A signed shift by 31 already leaves nothing but copies of the sign, so larger counts are cut
    // to 31. 0x80000001 gives FFFFFFFF for n = 31 and for n = 256.
    return a >> (n >= 32 ? 31 : n);
}
uint64_t edge_ashl64(uint64_t a, uint16_t n)
{
    return n >= 64 ? 0 : a << n;
}
uint64_t edge_lshr64(uint64_t a, uint16_t n)
{
    return n >= 64 ? 0 : a >> n;
}
int64_t edge_ashr64(int64_t a, uint16_t n)
{
    // The same cut at 63: a negative number ends as all ones and others as 0.
    return a >> (n >= 64 ? 63 : n);
}

// The host's counterpart of the register call. It has no r8..r11 to watch, so it reports them as
// kept, and a DOS line that says "lost" differs from the host's.
uint64_t edge64(Builtin64 which, uint64_t n, uint64_t d, bool* kept)
{
    *kept = true;
    const int64_t sn = static_cast<int64_t>(n);
    const int64_t sd = static_cast<int64_t>(d);
    switch (which) {
    case MPYLL:
        return n * d;
    case DIVULL:
        return d == 0 ? ~uint64_t{0} : n / d;
    case REMULL:
        return d == 0 ? n : n % d;
    case DIVLLI:
        // The tests run in order: zero first, then the one signed overflow, whose answer is the
        // dividend's own bits, and the division for the rest.
        return d == 0 ? ~uint64_t{0} : sn == INT64_MIN && sd == -1 ? n : static_cast<uint64_t>(sn / sd);
    case REMLLI:
        return d == 0 ? n : sd == -1 ? 0 : static_cast<uint64_t>(sn % sd);
    }
    return 0;
}
#endif

// the divisors where C has no answer, and others that leave a remainder of either sign
// (for 32 bits, one of more than 16 bits too)
const uint16_t edge_divisors16[] = {0x0000, 0xFFFF, 0x0001, 0x0007, 0xFFF9};
// 0xFFFFFFF9 is -7 and 0xFFEDCBA9 is -0x123457 in signed form, so both the small and the large
// divisor come with either sign.
const uint32_t edge_divisors32[] = {0x00000000, 0xFFFFFFFF, 0x00000001, 0x00000007,
                                    0xFFFFFFF9, 0x00123457, 0xFFEDCBA9};
// for 64 bits also a word of each place alone (the helpers test each for 0), then every value as well
const uint64_t edge_divisors64[] = {0x0000000000000000, 0xFFFFFFFFFFFFFFFF, 0x0000000000000001,
                                    0x0000000000000007, 0xFFFFFFFFFFFFFFF9, 0x0000000000010000,
                                    0x0000000100000000, 0x0001000000000000};
// 31 and 63 are the last counts inside the 32-bit and 64-bit widths, with the first ones outside
// next to them. 256 has a zero low byte: a helper that looked at that byte alone would not shift
// at all.
const uint16_t edge_counts[] = {31, 32, 33, 63, 64, 65, 255, 256, 0xFFFF};

// Three groups run under one key, so /S prints three lines for it. Unlike words, longs and quads,
// they need no dashes: the edge_* functions are given an answer for every operand pair.
void edges()
{
    begin_group("the helpers where C has no answer: a b | / % unsigned | / % signed");
    for (size_t i = 0; i < count(values16); ++i) {
        for (size_t j = 0; j < count(edge_divisors16); ++j) {
            const uint16_t a = opaque(values16[i]);
            const uint16_t b = opaque(edge_divisors16[j]);
            put16(a);
            put16(b);
            put_text(" |");
            put16(edge_divu(a, b));
            put16(edge_remu(a, b));
            put_text(" |");
            put16(static_cast<uint16_t>(edge_divi(static_cast<int16_t>(a), static_cast<int16_t>(b))));
            put16(static_cast<uint16_t>(edge_remi(static_cast<int16_t>(a), static_cast<int16_t>(b))));
            end_line();
        }
    }
    for (size_t i = 0; i < count(values32); ++i) {
        for (size_t j = 0; j < count(edge_divisors32); ++j) {
            const uint32_t a = opaque(values32[i]);
            const uint32_t b = opaque(edge_divisors32[j]);
            put32(a);
            put32(b);
            put_text(" |");
            put32(edge_divul(a, b));
            put32(edge_remul(a, b));
            put_text(" |");
            put32(static_cast<uint32_t>(edge_divli(static_cast<int32_t>(a), static_cast<int32_t>(b))));
            put32(static_cast<uint32_t>(edge_remli(static_cast<int32_t>(a), static_cast<int32_t>(b))));
            end_line();
        }
    }
    end_group();

    begin_group(
        "the 64-bit helpers called as LLVM calls them: a b | * | / % unsigned | / % signed | r8-r11 kept");
    for (size_t i = 0; i < count(values64); ++i) {
        // j runs over two tables as if they were joined: 0 to 7 pick from edge_divisors64, and
        // from 8 on the index less 8 picks from values64. That is 26 divisors for each a, some of
        // them in both tables.
        for (size_t j = 0; j < count(edge_divisors64) + count(values64); ++j) {
            const uint64_t a = opaque(values64[i]);
            const uint64_t b = opaque(j < count(edge_divisors64) ? edge_divisors64[j]
                                                                 : values64[j - count(edge_divisors64)]);
            put64(a);
            put64(b);
            put_text(" |");
            bool kept_all = true;
            // Goes through the five operations in enum order, which is also the column order in
            // the heading. The separators after MPYLL and REMULL split the product, unsigned and
            // signed columns, so reordering the enum would break the layout.
            for (uint8_t which = MPYLL; which <= REMLLI; ++which) {
                bool kept;
                put64(edge64(static_cast<Builtin64>(which), a, b, &kept));
                // One lost register among the five calls is enough to make the line say "lost".
                kept_all = kept_all && kept;
                if (which == MPYLL || which == REMULL) {
                    put_text(" |");
                }
            }
            put_text(kept_all ? " | kept" : " | lost");
            end_line();
        }
    }
    end_group();

    begin_group("shifts by the width and more: n | x << n, x >> n, signed x >> n for 32 and 64 bits");
    for (size_t i = 0; i < count(edge_counts); ++i) {
        const uint16_t n = opaque(edge_counts[i]);
        // 0x80000001 has both end bits set, so each direction shows what it drops. For n = 31 the
        // 32-bit columns are 80000000, 00000001 and FFFFFFFF; for n = 32 they are 00000000,
        // 00000000 and FFFFFFFF.
        const uint32_t x32 = opaque(shifted32[1]);
        const uint64_t x64 = opaque(shifted64[1]);
        put16(n);
        put_text(" |");
        put32(edge_slll(x32, n));
        put32(edge_srll(x32, n));
        put32(static_cast<uint32_t>(edge_sral(static_cast<int32_t>(x32), n)));
        put_text(" |");
        put64(edge_ashl64(x64, n));
        put64(edge_lshr64(x64, n));
        put64(static_cast<uint64_t>(edge_ashr64(static_cast<int64_t>(x64), n)));
        end_line();
    }
    // and the 64-bit shift helpers below the width, which clang 19 and later do not call
    for (uint16_t n = 0; n < 64; n = static_cast<uint16_t>(n + 9)) {
        // Steps of 9 give 0, 9, 18 and so on to 63: eight counts that move by zero to three whole
        // words, mostly with some odd bits as well. The patterned operand makes a misplaced word
        // visible.
        const uint16_t count64 = opaque(n);
        const uint64_t x64 = opaque(shifted64[2]);
        put16(count64);
        put_text(" |");
        put64(edge_ashl64(x64, count64));
        put64(edge_lshr64(x64, count64));
        put64(static_cast<uint64_t>(edge_ashr64(static_cast<int64_t>(x64), count64)));
        end_line();
    }
    end_group();
}

// ---- control flow: switches, function pointers

uint16_t twice(uint16_t x)
{
    return static_cast<uint16_t>(x + x);
}
uint16_t negated(uint16_t x)
{
    // Subtracting from an unsigned zero wraps instead of overflowing: 1 gives FFFF, 0x8000 gives
    // itself.
    return static_cast<uint16_t>(0U - x);
}

// dense cases that do different things: a jump table
uint16_t dense(int16_t k, uint16_t x)
{
    // Case 10 is left out on purpose of the range's run, so a table needs a default entry inside
    // it as well as bounds checks at both ends. switch_keys16 tries 10 as well as -2, -1, 13 and
    // 14, which all give D00D.
    switch (k) {
    case 0:
        return static_cast<uint16_t>(x + 1);
    case 1:
        return static_cast<uint16_t>(static_cast<unsigned>(x) * 3);
    case 2:
        return static_cast<uint16_t>(x ^ 0x5A5A);
    case 3:
        return twice(x);
    case 4:
        return negated(x);
    case 5:
        return static_cast<uint16_t>(x >> 3);
    case 6:
        return static_cast<uint16_t>(x / 7);
    case 7:
        return static_cast<uint16_t>(x % 10);
    case 8:
        return static_cast<uint16_t>(~x);
    case 9:
        return static_cast<uint16_t>(x << 5);
    case 11:
        return static_cast<uint16_t>(x - 100);
    case 12:
        return static_cast<uint16_t>(x & 0x0FF0);
    default:
        return 0xD00D;
    }
}

// sparse cases, at the ends of the signed range: compares and branches
uint16_t sparse16(int16_t k)
{
    // Each case returns its own number, so a wrong branch shows which case was taken; 0 marks the
    // default.
    switch (k) {
    case INT16_MIN:
        return 1;
    case -1000:
        return 2;
    case -1:
        return 3;
    case 0:
        return 4;
    case 3:
        return 5;
    case 100:
        return 6;
    case 1000:
        return 7;
    case INT16_MAX:
        return 8;
    default:
        return 0;
    }
}

uint16_t sparse32(int32_t k)
{
    // Several keys share a 16-bit word: 65536 has the low word of 0, and 65535 that of -1. Both
    // words have to be compared to tell them apart. The results are the even numbers 2 to 16, and
    // 0 for the default.
    switch (k) {
    case INT32_MIN:
        return twice(1);
    case -70000:
        return twice(2);
    case -1:
        return twice(3);
    case 0:
        return twice(4);
    case 65535:
        return twice(5);
    case 65536:
        return twice(6);
    case 1000000:
        return twice(7);
    case INT32_MAX:
        return twice(8);
    default:
        return 0;
    }
}

// -2 to 14 spans the dense cases with neighbours on both sides. The rest are the sparse cases and
// values beside them, such as 99 and 101 around 100, which must reach the default.
const int16_t switch_keys16[] = {-2,
                                 -1,
                                 0,
                                 1,
                                 2,
                                 3,
                                 4,
                                 5,
                                 6,
                                 7,
                                 8,
                                 9,
                                 10,
                                 11,
                                 12,
                                 13,
                                 14,
                                 INT16_MIN,
                                 INT16_MIN + 1,
                                 -1000,
                                 -999,
                                 99,
                                 100,
                                 101,
                                 1000,
                                 INT16_MAX - 1,
                                 INT16_MAX};
// 0x10000 * 3 has the same low word as 0 and 65536 but is no case, so it must give 0. The constant
// 0x10000 is already wider than a 16-bit int, so the product does not overflow there.
const int32_t switch_keys32[] = {
    INT32_MIN, INT32_MIN + 1, -70000,   -69999,        -1,        0,           1,  65535, 65536,
    65537,     1000000,       -1000000, INT32_MAX - 1, INT32_MAX, 0x10000 * 3, 100};

uint16_t op_add(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(a + b);
}
uint16_t op_sub(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(a - b);
}
uint16_t op_mul(uint16_t a, uint16_t b)
{
    return static_cast<uint16_t>(static_cast<unsigned>(a) * b);
}
uint16_t op_div(uint16_t a, uint16_t b)
{
    // The pairs in control include 0xFFFF with 0, so the zero divisor is handled here and gives 0.
    return b == 0 ? 0 : static_cast<uint16_t>(a / b);
}
uint16_t op_sar(uint16_t a, uint16_t b)
{
    // b is an arbitrary operand, so the count is cut to 0 to 15; 0xFFFF shifts by 15. The cast
    // makes the shift copy the sign of a.
    return static_cast<uint16_t>(static_cast<int16_t>(a) >> (b & 15));
}
uint32_t op_mul32(uint32_t a, uint32_t b)
{
    return a * b;
}
uint32_t op_rem32(uint32_t a, uint32_t b)
{
    return b == 0 ? 0 : a % b;
}
uint64_t op_mul64(uint64_t a, uint64_t b)
{
    return a * b;
}
uint64_t op_div64(uint64_t a, uint64_t b)
{
    return b == 0 ? 0 : a / b;
}

using Op16 = uint16_t (*)(uint16_t, uint16_t);
using Op32 = uint32_t (*)(uint32_t, uint32_t);
using Op64 = uint64_t (*)(uint64_t, uint64_t);
const Op16 ops16[] = {op_add, op_sub, op_mul, op_div, op_sar};
const Op32 ops32[] = {op_mul32, op_rem32};
const Op64 ops64[] = {op_mul64, op_div64};

// Two groups under one key: the switches, then the calls through pointers.
void control()
{
    begin_group("switches: k | dense(k, x) for two x | sparse(k), 16 and 32 bits");
    for (size_t i = 0; i < count(switch_keys16); ++i) {
        const int16_t k = opaque(switch_keys16[i]);
        put16(static_cast<uint16_t>(k));
        put_text(" |");
        put16(dense(k, opaque(values16[10])));
        put16(dense(k, opaque(values16[16])));
        put_text(" |");
        put16(sparse16(k));
        // k widens with its sign. Of these keys -1 gives 0006 and 0 gives 0008 here; the others
        // match no 32-bit case and give 0000.
        put16(sparse32(k));
        end_line();
    }
    for (size_t i = 0; i < count(switch_keys32); ++i) {
        const int32_t k = opaque(switch_keys32[i]);
        put32(static_cast<uint32_t>(k));
        put_text(" |");
        put16(sparse32(k));
        end_line();
    }
    end_group();

    begin_group("function pointers: a b | each operation through a pointer");
    for (size_t i = 0; i < count(values16); i += 3) {
        const uint16_t a = opaque(values16[i]);
        // Pairs the table with its own reverse: 0x0000 meets 0xFFFF, 0x0003 meets 0xAAAA, and the
        // last step takes 0xFFFF with 0x0000.
        const uint16_t b = opaque(values16[count(values16) - 1 - i]);
        put16(a);
        put16(b);
        put_text(" |");
        for (size_t k = 0; k < count(ops16); ++k) {
            // The pointer itself goes through opaque, so the compiler cannot tell the target and
            // replace the indirect call by a direct or inlined one.
            const Op16 op = opaque(ops16[k]);
            put16(op(a, b));
        }
        end_line();
    }
    for (size_t i = 0; i < count(values32); i += 3) {
        const uint32_t a = opaque(values32[i]);
        const uint32_t b = opaque(values32[count(values32) - 1 - i]);
        // The index is bounded by values32, with 17 entries against 18 in values64. values64 must
        // not become the shorter of the two, or this would read past its end.
        const uint64_t a64 = opaque(values64[i]);
        const uint64_t b64 = opaque(values64[count(values64) - 1 - i]);
        put32(a);
        put32(b);
        put_text(" |");
        for (size_t k = 0; k < count(ops32); ++k) {
            const Op32 op = opaque(ops32[k]);
            put32(op(a, b));
        }
        put_text(" |");
        put64(a64);
        put64(b64);
        put_text(" |");
        for (size_t k = 0; k < count(ops64); ++k) {
            const Op64 op = opaque(ops64[k]);
            put64(op(a64, b64));
        }
        end_line();
    }
    end_group();
}

// ---- memory: struct copies of odd and even sizes, memset, memmove

template <size_t N> struct Blob {
    // Nothing but bytes, so there is no padding and sizeof is exactly N, odd sizes included.
    uint8_t bytes[N];
};

template <size_t N> Blob<N> made(uint8_t seed)
{
    Blob<N> blob;
    for (size_t i = 0; i < N; ++i) {
        // Each byte is 37 more than the one before, modulo 256: seed 3 starts 03, 28, 4D. As 37 is
        // odd, no value repeats within 256 bytes, so a shifted copy shows.
        blob.bytes[i] = static_cast<uint8_t>(seed + 37 * i);
    }
    return blob;
}

void put_bytes(const uint8_t* bytes, size_t n)
{
    put_char(' ');
    for (size_t i = 0; i < n; ++i) {
        put_hex(bytes[i], 2);
    }
}

// a copy by assignment, through pointers the compiler cannot follow, and by value
template <size_t N> void copy_blob(uint8_t seed)
{
    Blob<N> source = made<N>(opaque(seed));
    // The target starts from seed 0. The callers' seeds are not 0, so each target byte differs
    // from its source byte beforehand, and one that was not copied is visible.
    Blob<N> target = made<N>(0);
    Blob<N>* const from = opaque(&source);
    Blob<N>* const to = opaque(&target);
    *to = *from;
    // A second copy, taken from the target after the assignment, so its last byte depends on both
    // copies having reached the end.
    Blob<N> by_value = opaque(to)[0];
    put16(static_cast<uint16_t>(N));
    put_text(" |");
    // Printing stops at 40 bytes to keep the line short. For the sizes 64 and 257 the last byte
    // below stands for the tail; with 257 and seed 99 it is 63 again, as 37 * 256 adds nothing
    // modulo 256.
    put_bytes(target.bytes, N < 40 ? N : 40);
    put_text(" |");
    put8(by_value.bytes[N - 1]);
    end_line();
}

// Shared by every step of the second group in memory, each working on what the one before left.
// Changing or reordering a step changes all later lines up to the next full refill.
uint8_t buffer[48];

void show_buffer(const char* what)
{
    put_text(what);
    put_text(" |");
    put_bytes(buffer, sizeof buffer);
    end_line();
}

struct Move {
    uint8_t to;
    uint8_t from;
    uint8_t n;
};
// Overlaps both ways, a move onto itself, single bytes, an empty move and moves that reach the end
// of the buffer. {4, 0, 20} must copy from the end and {0, 4, 20} from the start, or the source is
// overwritten before it is read. For each entry, to + n and from + n must stay within 48.
const Move moves[] = {{4, 0, 20}, {0, 4, 20}, {10, 10, 8}, {1, 0, 1},   {0, 1, 1},
                      {7, 3, 0},  {0, 5, 43}, {5, 0, 43},  {13, 12, 31}};

void memory()
{
    begin_group("struct copies: size | the copy's bytes | its last byte copied by value");
    copy_blob<1>(1);
    copy_blob<2>(2);
    copy_blob<3>(3);
    copy_blob<5>(5);
    copy_blob<7>(7);
    copy_blob<8>(8);
    copy_blob<13>(13);
    copy_blob<31>(31);
    copy_blob<64>(64);
    copy_blob<257>(99);
    end_group();

    begin_group("memset, memmove and memcpy of sizes the compiler cannot see | the buffer");
    // With pointer, value and size all unknown, the compiler cannot expand the operations below
    // into fixed stores.
    uint8_t* const bytes = opaque(buffer);
    __builtin_memset(bytes, opaque(0x5A), opaque(sizeof buffer));
    show_buffer("memset 5A all");
    __builtin_memset(bytes + opaque(3), opaque(0x1C3), opaque(5));  // the value is cut to a byte
    show_buffer("memset C3 at 3, 5");
    // A length of 0 must write nothing, so the bytes shown are those of the previous line.
    __builtin_memset(bytes + opaque(9), opaque(0), opaque(0));
    show_buffer("memset 00 at 9, 0");
    for (size_t i = 0; i < sizeof buffer; ++i) {
        // Every byte holds its own offset, so after a move it tells where it came from. The first
        // move, 20 bytes from 0 to 4, leaves 00 to 13 (hex) at offsets 4 to 23.
        buffer[i] = static_cast<uint8_t>(i);
    }
    for (size_t i = 0; i < count(moves); ++i) {
        const Move move = opaque(moves)[i];
        __builtin_memmove(bytes + opaque(move.to), bytes + opaque(move.from), opaque(move.n));
        put_text("memmove");
        put8(move.to);
        put8(move.from);
        put8(move.n);
        show_buffer("");
    }
    // Reads offsets 2 to 18 and writes 30 to 46. memcpy requires that the two ranges do not
    // overlap.
    __builtin_memcpy(bytes + opaque(30), bytes + opaque(2), opaque(17));
    show_buffer("memcpy 30 2 17");
    end_group();
}

// ---- varargs: a function of our own that reads them as the types tell

void put_varargs(const char* types, ...)
{
    va_list args;
    va_start(args, types);
    put_text(types);
    put_text(" |");
    // The letters alone decide how much each va_arg takes: h an int, l 32 bits, q 64 bits, s a
    // pointer. They must match the arguments in number, order and type, since a wrong one spoils
    // its own value and can misplace those after it.
    for (const char* type = types; *type != '\0'; ++type) {
        switch (*type) {
        case 'h':
            // Read as int because narrower arguments are promoted to int when passed through the
            // dots; the callers' casts to int say the same. The low 16 bits are printed, so both
            // sizes of int give the same text.
            put16(static_cast<uint16_t>(va_arg(args, int)));
            break;
        case 'l':
            put32(static_cast<uint32_t>(va_arg(args, int32_t)));
            break;
        case 'q':
            put64(va_arg(args, uint64_t));
            break;
        case 's':
            put_char(' ');
            put_text(va_arg(args, const char*));
            break;
        }
    }
    va_end(args);
    end_line();
}

void varargs()
{
    begin_group("varargs: types | the values read");
    put_varargs("");
    put_varargs("h", static_cast<int>(opaque<int16_t>(-5)));
    put_varargs("hh", static_cast<int>(opaque<int16_t>(INT16_MIN)),
                static_cast<int>(opaque<int16_t>(INT16_MAX)));
    put_varargs("l", opaque<int32_t>(INT32_MIN));
    put_varargs("q", opaque(values64[10]));
    // Three widths in one call, and the next call has them in another order, so a value taken at
    // the wrong offset or with its words swapped shows up.
    put_varargs("hlq", static_cast<int>(opaque<int16_t>(7)), opaque<int32_t>(-70000), opaque(values64[13]));
    put_varargs("qhl", opaque(values64[16]), static_cast<int>(opaque<int16_t>(-1)),
                opaque<int32_t>(0x12345678));
    put_varargs("shsq", "one", static_cast<int>(opaque<int16_t>(0x1234)), "two", opaque(values64[5]));
    // A long run of one type, to take the reading well past the first few arguments.
    put_varargs("hhhhhhhh", 1, 2, 3, 4, 5, 6, 7, static_cast<int>(opaque<int16_t>(8)));
    put_varargs("llll", opaque<int32_t>(1), opaque<int32_t>(-2), opaque<int32_t>(0x40000000),
                opaque<int32_t>(-4));
    end_group();
}

// the groups by the letters that pick them
struct Group {
    char key;
    void (*run)();
};
// This order is the order of running. A new entry also needs its letter in the default keys and in
// the usage text of siloset_main; without the first it would not run by default.
const Group groups[] = {{'B', bytes},  {'W', words}, {'L', longs},   {'Q', quads},  {'O', overflows},
                        {'S', shifts}, {'E', edges}, {'C', control}, {'M', memory}, {'V', varargs}};

bool known_key(char key)
{
    // The comparison is exact, so lower-case letters are refused, although /S is accepted in
    // either case.
    for (const Group& group : groups) {
        if (group.key == key) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ARITH [/S] [KEYS]: the groups whose letters KEYS names, in their own
// order (all of them without KEYS); /S for the summary lines
int siloset_main(int16_t argc, char** argv)
{
    // The default names every entry of groups, so with no KEYS argument all of them run.
    const char* keys = "BWLQOSECMV";
    for (int16_t i = 1; i < argc; ++i) {
        if (text_equal_nocase(argv[i], "/S") != 0) {
            summary = true;
        } else {
            // The last argument that is not /S wins. Another switch, such as /X, also lands here
            // and is then refused, because '/' is no group's key.
            keys = argv[i];
        }
    }
    // All letters are checked before a group runs, so a bad one yields the usage line and status 2
    // with no partial output.
    for (const char* key = keys; *key != '\0'; ++key) {
        if (!known_key(*key)) {
            rt_printf("usage: ARITH [/S] [KEYS], KEYS of BWLQOSECMV\n");
            return 2;
        }
    }
    for (const Group& group : groups) {
        // The table is the outer loop, so SB still runs B before S. The break makes a repeated
        // letter count once.
        for (const char* key = keys; *key != '\0'; ++key) {
            if (*key == group.key) {
                group.run();
                break;
            }
        }
    }
    // The program does not judge its own results: the status is 0 once the groups have run, and a
    // mismatch appears only when the two outputs are compared.
    return 0;
}
