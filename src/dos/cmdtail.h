// The DOS command tail (PSP:80h) split into C-style arguments.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Blanks and tabs separate arguments; a double quote groups what follows up to
// the next double quote (so "" is an empty argument), and a backslash right
// before a double quote gives a literal one. The tail ends at length or at CR.
// storage must hold length + 1 bytes; returns the number of arguments stored
// in args, at most max_args.
int16_t split_command_tail(const char* tail, uint16_t length, char* storage, char** args, int16_t max_args);
