#include "rt/rt.h"

static bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

long text_to_long_read(NextChar next)
{
    // long is 32 bits on DOS and 64 on Linux: work out the limits, no library
    constexpr unsigned long limit = ~0UL >> 1;
    // up to here value * 10 + 9 still fits in unsigned long; past it one more digit passes limit
    constexpr unsigned long exact = ~0UL >> 4;
    char c = next();
    while (is_space(c)) {
        c = next();
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
        c = next();
    }
    unsigned long value = 0;
    for (; c >= '0' && c <= '9'; c = next()) {
        // up to exact the product is exact, and past limit it has the sign bit;
        // limit, past exact, stays limit for every later digit
        if (value <= exact) {
            value = value * 10 + static_cast<uint8_t>(c - '0');
            if (static_cast<long>(value) >= 0) {
                continue;
            }
        }
        value = limit;
    }
    // a multiplication by the sign: on DOS the helper that value * 10 calls does it in
    // fewer bytes than a 32-bit negation, and a table keeps the compiler from making it one
    static const long sign_of[2] = {1, -1};
    return static_cast<long>(value) * sign_of[negative ? 1 : 0];
}

static const char* string_at;  // the next character of the text that text_to_long converts

// text_to_long_read stops at the first character that is no digit, so this
// never goes on past the text's NUL.
static char next_in_string()
{
    return *string_at++;
}

long text_to_long(const char* text)
{
    string_at = text;
    return text_to_long_read(next_in_string);
}

int16_t text_equal_nocase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const char x = *a;
        if (x != *b) {
            // a letter and its other case differ in bit 5 alone
            const char lower = static_cast<char>(x | 0x20);
            if ((x ^ *b) != 0x20 || lower < 'a' || lower > 'z') {
                return 0;
            }
        } else if (x == '\0') {
            return 1;
        }
    }
}

size_t text_length(const char* text)
{
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    return length;
}

void text_copy(char* dest, size_t size, const char* src)
{
    if (size == 0) {
        return;
    }
    while (--size != 0 && *src != '\0') {
        *dest++ = *src++;
    }
    *dest = '\0';
}
