/* The one function of stdio.h that Csmith's programs call, ours (runtime.c). */
#ifndef CSMITH_GLUE_STDIO_H
#define CSMITH_GLUE_STDIO_H

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
