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

// value in base 10 or 16 (upper case), made up to at least digits digits with
// leading zeros
static void put_digits(unsigned value, unsigned base, int16_t digits)
{
    if (value >= base || digits > 1) {
        put_digits(value / base, base, static_cast<int16_t>(digits - 1));
    }
    const unsigned digit = value % base;
    rt_putc(static_cast<char>(digit < 10 ? '0' + digit : 'A' - 10 + digit));
}

// The conversions the program uses: %s, %d and %X, where a width is the least
// number of digits, made up with leading zeros (the 0 flag of %04X says so;
// the 1 of %1d needs none); and %% for a percent sign. Plain text between
// them goes out in one piece.
void rt_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const char* plain = format;
    for (;;) {
        if (*format != '%' && *format != '\0') {
            ++format;
            continue;
        }
        console_write(plain, static_cast<size_t>(format - plain));
        if (*format == '\0') {
            break;
        }
        int16_t digits = 0;
        for (++format; *format >= '0' && *format <= '9'; ++format) {
            // digits * 10 as three doublings and two additions: the compiler keeps the
            // doublings a loop, where digits * 10 calls a multiplication routine on DOS
            int16_t eight = digits;
            for (int16_t doubling = 0; doubling < 3; ++doubling) {
                eight = static_cast<int16_t>(eight * 2);
            }
            digits = static_cast<int16_t>(eight + digits + digits + (*format - '0'));
        }
        const char conversion = *format;
        if (conversion != '\0') {
            ++format;
        }
        plain = format;
        if (conversion == 's') {
            const char* text = va_arg(args, const char*);
            console_write(text, text_length(text));
        } else if (conversion == '%') {
            plain = format - 1;  // the second % starts the next piece of plain text
        } else if (conversion == 'd') {
            const int number = va_arg(args, int);
            unsigned magnitude = static_cast<unsigned>(number);
            if (number < 0) {
                rt_putc('-');
                magnitude = 0U - magnitude;
            }
            put_digits(magnitude, 10, digits);
        } else if (conversion == 'X') {
            put_digits(va_arg(args, unsigned), 16, digits);
        }
    }
    va_end(args);
}
