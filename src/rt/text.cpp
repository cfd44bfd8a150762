#include "rt/rt.h"

static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

long text_to_long_read(NextChar next, void* source)
{
    // long is 32 bits on DOS and 64 on Linux: work out the limit, no library
    constexpr long limit = static_cast<long>(~0UL >> 1);
    char c = next(source);
    while (is_space(c)) {
        c = next(source);
    }
    const bool negative = c == '-';
    if (c == '+' || c == '-') {
        c = next(source);
    }
    long value = 0;
    for (; c >= '0' && c <= '9'; c = next(source)) {
        const int digit = c - '0';
        if (value > (limit - digit) / 10) {
            value = limit;  // saturate: a longer text stays out of range
        } else {
            value = value * 10 + digit;
        }
    }
    return negative ? -value : value;
}

static char next_in_string(void* source)
{
    const char*& text = *static_cast<const char**>(source);
    return *text == '\0' ? '\0' : *text++;
}

long text_to_long(const char* text)
{
    return text_to_long_read(next_in_string, &text);
}

static char fold_case(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int16_t text_equal_nocase(const char* a, const char* b)
{
    for (; fold_case(*a) == fold_case(*b); ++a, ++b) {
        if (*a == '\0') {
            return 1;
        }
    }
    return 0;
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
    size_t i = 0;
    for (; i + 1 < size && src[i] != '\0'; ++i) {
        dest[i] = src[i];
    }
    dest[i] = '\0';
}
