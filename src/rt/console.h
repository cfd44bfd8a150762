// The byte sink under rt_printf and rt_putc, one per platform: the bytes come
// as the program writes them, with '\n' as the line end.
#pragma once

#include <stddef.h>

void console_write(const char* bytes, size_t count);

// Writes out whatever the platform has buffered; the start-up calls it at exit.
void console_flush();
