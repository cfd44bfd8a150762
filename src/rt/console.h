// The byte sink under rt_printf and rt_putc, one per platform: the bytes come
// as the program writes them, with '\n' as the line end.
#pragma once

#include <stddef.h>

void console_write(const char* bytes, size_t count);

// One box character of the banner, given as its code page 437 byte: DOS writes
// that byte, Linux its UTF-8 glyph. No other byte is ever translated.
void console_box(char cp437);

// Writes out whatever the platform has buffered; the start-up calls it at exit.
void console_flush();
