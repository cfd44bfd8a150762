/* What Csmith's programs take from string.h: strcmp is ours (runtime.c);
 * memcpy and memset are the compiler's, which the DOS runtime provides. */
#ifndef CSMITH_GLUE_STRING_H
#define CSMITH_GLUE_STRING_H

#include <stddef.h>

int strcmp(const char* a, const char* b);
void* memcpy(void* dest, const void* src, size_t count);
void* memset(void* dest, int c, size_t count);

#endif
