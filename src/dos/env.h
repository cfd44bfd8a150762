// The program's full path, which DOS 3 and later leave after the environment.
#pragma once

#include <stdint.h>

// Copies the path into buffer, cut to size - 1; the empty string where DOS
// gives none.
void env_program_path(char* buffer, uint16_t size);
