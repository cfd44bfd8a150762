/* The C library functions that Csmith's programs call, the same code for the
 * host and DOS; csmith_write, the byte sink, is each platform's own. Numbers
 * are converted without multiplying, dividing or shifting by a variable, so
 * that this file needs no helper routine of the DOS runtime. */
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

void csmith_write(const char* bytes, size_t count);

static const unsigned long long powers_of_ten[] = {
    10000000000000000000ULL,
    1000000000000000000ULL,
    100000000000000000ULL,
    10000000000000000ULL,
    1000000000000000ULL,
    100000000000000ULL,
    10000000000000ULL,
    1000000000000ULL,
    100000000000ULL,
    10000000000ULL,
    1000000000ULL,
    100000000ULL,
    10000000ULL,
    1000000ULL,
    100000ULL,
    10000ULL,
    1000ULL,
    100ULL,
    10ULL,
    1ULL,
};

/* the decimal digits of value from first on; returns the end */
static char* decimal(char* first, unsigned long long value)
{
    char* p = first;
    for (size_t i = 0; i < sizeof powers_of_ten / sizeof powers_of_ten[0]; ++i) {
        char digit = '0';
        while (value >= powers_of_ten[i]) {
            value -= powers_of_ten[i];
            ++digit;
        }
        if (digit != '0' || p != first || powers_of_ten[i] == 1) {
            *p++ = digit;
        }
    }
    return p;
}

/* the hexadecimal digits of value, ending before end; returns the first */
static char* hexadecimal(char* end, unsigned long long value, const char* digits)
{
    char* p = end;
    do {
        *--p = digits[value & 15];
        value >>= 4;
    } while (value != 0);
    return p;
}

/* %d %i %u %x %X, each with l or ll, %s, %c and %%: what Csmith's programs print */
int printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            const char* run = f;
            while (f[1] != '\0' && f[1] != '%') {
                ++f;
            }
            csmith_write(run, (size_t)(f + 1 - run));
            continue;
        }
        ++f;
        int longs = 0;
        while (*f == 'l') {
            ++longs;
            ++f;
        }
        char buffer[24];
        char* first = buffer;
        char* end = buffer;
        if (*f == 'd' || *f == 'i') {
            long long value = longs >= 2   ? va_arg(args, long long)
                              : longs == 1 ? va_arg(args, long)
                                           : va_arg(args, int);
            if (value < 0) {
                *end++ = '-';
            }
            end = decimal(end, value < 0 ? 0 - (unsigned long long)value : (unsigned long long)value);
        } else if (*f == 'u' || *f == 'x' || *f == 'X') {
            unsigned long long value = longs >= 2   ? va_arg(args, unsigned long long)
                                       : longs == 1 ? va_arg(args, unsigned long)
                                                    : va_arg(args, unsigned);
            if (*f == 'u') {
                end = decimal(buffer, value);
            } else {
                end = buffer + sizeof buffer;
                first = hexadecimal(end, value, *f == 'X' ? "0123456789ABCDEF" : "0123456789abcdef");
            }
        } else if (*f == 's') {
            first = va_arg(args, char*);
            end = first;
            while (*end != '\0') {
                ++end;
            }
        } else if (*f == 'c') {
            *end++ = (char)va_arg(args, int);
        } else if (*f == '%') {
            *end++ = '%';
        } else {
            /* a conversion this printf lacks comes out as it stands, and the outputs differ */
            first = (char*)f - 1 - longs;
            end = (char*)f + (*f != '\0');
        }
        csmith_write(first, (size_t)(end - first));
        if (*f == '\0') {
            break;
        }
    }
    va_end(args);
    return 0;
}

int strcmp(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return (unsigned char)*a - (unsigned char)*b;
}

void csmith_assert_failed(const char* condition)
{
    printf("assertion failed: %s\n", condition);
}
