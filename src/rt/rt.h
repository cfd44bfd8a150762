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

// Value of an environment variable by its exact, case-sensitive name, or null.
const char* env_lookup(const char* name);

// Decimal text to number by the atol rule, saturating instead of overflowing.
long text_to_long(const char* text);

// 1 when both texts are equal but for the case of the ASCII letters, else 0.
int16_t text_equal_nocase(const char* a, const char* b);

// Length of a NUL-terminated text.
size_t text_length(const char* text);

// Copies src into dest, cut to size - 1 characters and always terminated.
void text_copy(char* dest, size_t size, const char* src);
