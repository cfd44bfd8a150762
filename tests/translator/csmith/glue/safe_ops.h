/* Csmith's safe arithmetic wrappers, which its programs call for every
 * operation that could overflow or divide by zero. They mean what Csmith's
 * own safe_math.h means on a machine of 32-bit int, whatever the width of int
 * where they are compiled: a result that the type cannot hold gives the first
 * operand back for the types of int's width and wider (int32_t, int64_t),
 * and wraps around for the narrower ones; a shift by a negative count, by 32
 * or more, of a negative value, or that would lose bits gives the value back;
 * and the shift count arrives as the 32-bit int or unsigned it is there.
 * Csmith's own header tests INT_MAX for the first rule and shifts a 16-bit
 * int by up to 31, so a 16-bit int would change what the programs compute.
 */
#ifndef CSMITH_GLUE_SAFE_OPS_H
#define CSMITH_GLUE_SAFE_OPS_H

#include <stdint.h>

/* Narrow signed types: arithmetic in A, which holds every result exactly;
 * a left shift by the type's width W or more loses bits unless the value is
 * 0, and so gives the value back; a right shift that far gives 0. */
#define CSMITH_NARROW_SIGNED(T, MIN, MAX, W, A)                                                              \
    static T safe_unary_minus_func_##T##_s(T si)                                                             \
    {                                                                                                        \
        return (T)(-(A)si);                                                                                  \
    }                                                                                                        \
    static T safe_add_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a + (A)b);                                                                             \
    }                                                                                                        \
    static T safe_sub_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a - (A)b);                                                                             \
    }                                                                                                        \
    static T safe_mul_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a * (A)b);                                                                             \
    }                                                                                                        \
    static T safe_mod_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (b == 0 || (a == MIN && b == -1)) ? a : (T)((A)a % (A)b);                                     \
    }                                                                                                        \
    static T safe_div_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (b == 0 || (a == MIN && b == -1)) ? a : (T)((A)a / (A)b);                                     \
    }                                                                                                        \
    static T safe_lshift_func_##T##_s_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (left < 0 || right < 0 || right >= W || (A)left > ((A)MAX >> right)) ? left                   \
                                                                                    : (T)((A)left << right); \
    }                                                                                                        \
    static T safe_lshift_func_##T##_s_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (left < 0 || right >= W || (A)left > ((A)MAX >> right)) ? left : (T)((A)left << right);       \
    }                                                                                                        \
    static T safe_rshift_func_##T##_s_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (left < 0 || right < 0 || right >= 32) ? left : right >= W ? 0 : (T)((A)left >> right);       \
    }                                                                                                        \
    static T safe_rshift_func_##T##_s_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (left < 0 || right >= 32) ? left : right >= W ? 0 : (T)((A)left >> right);                    \
    }

/* Signed types of 32-bit int's width and wider: checked, as there; a shift
 * of 32 or more gives the value back, 64-bit values too. */
#define CSMITH_WIDE_SIGNED(T, MIN, MAX)                                                                      \
    static T safe_unary_minus_func_##T##_s(T si)                                                             \
    {                                                                                                        \
        return si == MIN ? si : -si;                                                                         \
    }                                                                                                        \
    static T safe_add_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return ((a > 0 && b > 0 && a > MAX - b) || (a < 0 && b < 0 && a < MIN - b)) ? a : a + b;             \
    }                                                                                                        \
    static T safe_sub_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return ((b > 0 && a < MIN + b) || (b < 0 && a > MAX + b)) ? a : a - b;                               \
    }                                                                                                        \
    static T safe_mul_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return ((a > 0 && b > 0 && a > MAX / b) || (a > 0 && b <= 0 && b < MIN / a) ||                       \
                (a <= 0 && b > 0 && a < MIN / b) || (a < 0 && b <= 0 && b < MAX / a))                        \
                   ? a                                                                                       \
                   : a * b;                                                                                  \
    }                                                                                                        \
    static T safe_mod_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (b == 0 || (a == MIN && b == -1)) ? a : a % b;                                                \
    }                                                                                                        \
    static T safe_div_func_##T##_s_s(T a, T b)                                                               \
    {                                                                                                        \
        return (b == 0 || (a == MIN && b == -1)) ? a : a / b;                                                \
    }                                                                                                        \
    static T safe_lshift_func_##T##_s_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (left < 0 || right < 0 || right >= 32 || left > (MAX >> right)) ? left : left << right;       \
    }                                                                                                        \
    static T safe_lshift_func_##T##_s_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (left < 0 || right >= 32 || left > (MAX >> right)) ? left : left << right;                    \
    }                                                                                                        \
    static T safe_rshift_func_##T##_s_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (left < 0 || right < 0 || right >= 32) ? left : left >> right;                                \
    }                                                                                                        \
    static T safe_rshift_func_##T##_s_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (left < 0 || right >= 32) ? left : left >> right;                                             \
    }

/* Unsigned types: modular arithmetic in A, an unsigned type at least as wide
 * as T; division by 0 gives the dividend back. The narrow ones shift as the
 * narrow signed types do; the wide ones give the value back for a count of
 * 32 or more, 64-bit values too, as in Csmith's header. */
#define CSMITH_UNSIGNED_ARITHMETIC(T, A)                                                                     \
    static T safe_unary_minus_func_##T##_u(T ui)                                                             \
    {                                                                                                        \
        return (T)(0 - (A)ui);                                                                               \
    }                                                                                                        \
    static T safe_add_func_##T##_u_u(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a + (A)b);                                                                             \
    }                                                                                                        \
    static T safe_sub_func_##T##_u_u(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a - (A)b);                                                                             \
    }                                                                                                        \
    static T safe_mul_func_##T##_u_u(T a, T b)                                                               \
    {                                                                                                        \
        return (T)((A)a * (A)b);                                                                             \
    }                                                                                                        \
    static T safe_mod_func_##T##_u_u(T a, T b)                                                               \
    {                                                                                                        \
        return b == 0 ? a : (T)((A)a % (A)b);                                                                \
    }                                                                                                        \
    static T safe_div_func_##T##_u_u(T a, T b)                                                               \
    {                                                                                                        \
        return b == 0 ? a : (T)((A)a / (A)b);                                                                \
    }

#define CSMITH_NARROW_UNSIGNED(T, MAX, W, A)                                                                 \
    CSMITH_UNSIGNED_ARITHMETIC(T, A)                                                                         \
    static T safe_lshift_func_##T##_u_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (right < 0 || right >= W || (A)left > ((A)MAX >> right)) ? left : (T)((A)left << right);      \
    }                                                                                                        \
    static T safe_lshift_func_##T##_u_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (right >= W || (A)left > ((A)MAX >> right)) ? left : (T)((A)left << right);                   \
    }                                                                                                        \
    static T safe_rshift_func_##T##_u_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (right < 0 || right >= 32) ? left : right >= W ? 0 : (T)((A)left >> right);                   \
    }                                                                                                        \
    static T safe_rshift_func_##T##_u_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return right >= 32 ? left : right >= W ? 0 : (T)((A)left >> right);                                  \
    }

#define CSMITH_WIDE_UNSIGNED(T, MAX)                                                                         \
    CSMITH_UNSIGNED_ARITHMETIC(T, T)                                                                         \
    static T safe_lshift_func_##T##_u_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (right < 0 || right >= 32 || left > (MAX >> right)) ? left : left << right;                   \
    }                                                                                                        \
    static T safe_lshift_func_##T##_u_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return (right >= 32 || left > (MAX >> right)) ? left : left << right;                                \
    }                                                                                                        \
    static T safe_rshift_func_##T##_u_s(T left, int32_t right)                                               \
    {                                                                                                        \
        return (right < 0 || right >= 32) ? left : left >> right;                                            \
    }                                                                                                        \
    static T safe_rshift_func_##T##_u_u(T left, uint32_t right)                                              \
    {                                                                                                        \
        return right >= 32 ? left : left >> right;                                                           \
    }

/* int8_t's results fit a 16-bit int; int16_t's need 32 bits. */
CSMITH_NARROW_SIGNED(int8_t, INT8_MIN, INT8_MAX, 8, int)
CSMITH_NARROW_SIGNED(int16_t, INT16_MIN, INT16_MAX, 16, int32_t)
CSMITH_WIDE_SIGNED(int32_t, INT32_MIN, INT32_MAX)
CSMITH_WIDE_SIGNED(int64_t, INT64_MIN, INT64_MAX)
CSMITH_NARROW_UNSIGNED(uint8_t, UINT8_MAX, 8, unsigned)
CSMITH_NARROW_UNSIGNED(uint16_t, UINT16_MAX, 16, uint32_t)
CSMITH_WIDE_UNSIGNED(uint32_t, UINT32_MAX)
CSMITH_WIDE_UNSIGNED(uint64_t, UINT64_MAX)

#endif
