// Run-time services of our own that the program's modules use; nothing here
// comes from a C library, so the same modules build for DOS and Linux.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Formatted output to standard output: plain text, %s, %d, %1d, %04X, %%.
// '\n' is the line end; the platform writes it as its own text stream does.
void rt_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One character to standard output, unchanged.
void rt_putc(char c);

// One box-drawing character, given as its code page 437 byte, drawn as the
// platform's console draws it.
void rt_put_box(char cp437);

// The environment variable of this exact, case-sensitive name, its whole value
// (however long) converted as text_to_long does: 1 with the number in *number,
// or 0 when the variable is not set.
int16_t env_number(const char* name, long* number);

// Decimal text to number by the atol rule, saturating instead of overflowing.
long text_to_long(const char* text);

// The same rule over a text read one character at a time: next() gives the
// next character, NUL at the end; it is not called again after the first
// character that is no digit.
using NextChar = char (*)();
long text_to_long_read(NextChar next);

// 1 when both texts are equal but for the case of the ASCII letters, else 0.
int16_t text_equal_nocase(const char* a, const char* b);

// Length of a NUL-terminated text.
size_t text_length(const char* text);

// Copies src into dest, cut to size - 1 characters and always terminated.
void text_copy(char* dest, size_t size, const char* src);
