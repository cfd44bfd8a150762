// Switch and argument scanner over the program's argument vector. One scan
// state for the whole run; results point into the caller's argument strings.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The most entries the 16-bit count can hold, the program's name included.
constexpr int16_t ARGS_MAX = 0x7FFF;

void args_init(int16_t argc, char** argv);
void args_reset();
void set_switch_char1(char c);
void set_switch_char2(char c);

// 1 when some argument is a switch with exactly this letter, else 0.
int16_t switch_present(char letter);

// Value of the leftmost switch with this letter, or null. With a buffer, the
// value is also copied into it, cut to size - 1 characters; emptied on no match.
const char* switch_value(char letter, char* buffer, size_t size);

// The same search again from the cursor, for the next switch with the letter.
const char* next_switch_value(char* buffer, size_t size);

// The positional walk: the first non-switch argument after the program's name.
const char* first_arg();
// The positional argument after the one last returned, or null.
const char* next_arg();
// first_arg on its first call of the run, next_arg on every later one.
const char* first_then_next_arg();

// Copies the program's name (entry 0), cut to size - 1 characters.
char* copy_program_name(char* buffer, size_t size);

const char* arg_at(int16_t index);
const char* user_arg(int16_t index);
int16_t arg_count();
int16_t user_arg_count();
