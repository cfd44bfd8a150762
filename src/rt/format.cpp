#include <stdarg.h>

#include "rt/console.h"
#include "rt/rt.h"

void rt_putc(char c)
{
    console_write(&c, 1);
}

void rt_put_box(char cp437)
{
    console_box(cp437);
}

static void put_padded(const char* digits, size_t length, int width, char pad)
{
    for (int i = static_cast<int>(length); i < width; ++i) {
        rt_putc(pad);
    }
    console_write(digits, length);
}

// Digits of value in base 10 or 16 (upper case), right-aligned in buffer.
static size_t format_unsigned(unsigned long value, unsigned base, char* end)
{
    size_t length = 0;
    do {
        *--end = "0123456789ABCDEF"[value % base];
        value /= base;
        ++length;
    } while (value != 0);
    return length;
}

// The conversions the program uses: %s, %d, %X with an optional 0 flag and width.
void rt_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* plain = format;
    while (*format != '\0') {
        if (*format != '%') {
            ++format;
            continue;
        }
        console_write(plain, static_cast<size_t>(format - plain));
        ++format;
        char pad = ' ';
        if (*format == '0') {
            pad = '0';
            ++format;
        }
        int width = 0;
        for (; *format >= '0' && *format <= '9'; ++format) {
            width = width * 10 + (*format - '0');
        }
        char digits[24];
        char* const end = digits + sizeof digits;
        const char conversion = *format;
        if (conversion != '\0') {
            ++format;
        }
        if (conversion == 's') {
            const char* text = va_arg(args, const char*);
            put_padded(text, text_length(text), width, ' ');
        } else if (conversion == 'd') {
            const int value = va_arg(args, int);
            const unsigned long magnitude =
                value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
            size_t length = format_unsigned(magnitude, 10, end);
            if (value < 0) {
                *(end - ++length) = '-';
            }
            put_padded(end - length, length, width, pad);
        } else if (conversion == 'X') {
            const unsigned value = va_arg(args, unsigned);
            const size_t length = format_unsigned(value, 16, end);
            put_padded(end - length, length, width, pad);
        } else if (conversion == '%') {
            rt_putc('%');
        }
        plain = format;
    }
    console_write(plain, static_cast<size_t>(format - plain));
    va_end(args);
}
