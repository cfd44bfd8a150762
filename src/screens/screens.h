// The boxed banner that opens every run, and the help screen.
#pragma once

#include <stdint.h>

// A row's fixed slot: up to 80 characters and the terminator, zero-filled.
constexpr int SCREEN_ROW_SIZE = 81;

// Code page 437 double-line box: corners TL, TR, BL, BR, then horizontal, vertical.
extern const char box_chars[6];

extern const int16_t banner_row_count;
extern const char banner_rows[3][SCREEN_ROW_SIZE];

extern const int16_t help_row_count;
extern const char help_rows[36][SCREEN_ROW_SIZE];

// Draws the banner, with number written after row 0's text.
void show_banner(int16_t number);

// Writes the help rows, one line each.
void show_help();
