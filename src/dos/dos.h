// The few DOS services the run-time needs, kept apart from the code that uses
// them so that the buffering, environment and argument logic also build and
// run on the host against a stand-in.
#pragma once

#include <stddef.h>
#include <stdint.h>

// INT 21h function 40h: writes count bytes to a DOS file handle.
void dos_write(uint16_t handle, const char* bytes, uint16_t count);

// INT 21h function 4400h, asked once: 1 when standard output is the console
// device, 0 when it is redirected to a file or another device.
int16_t dos_stdout_is_console();

// INT 21h function 30h: the DOS major version.
uint8_t dos_major_version();

// One byte of the environment block (the segment at PSP:2Ch); 0 everywhere
// when the program was given no environment.
uint8_t env_byte(uint16_t offset);
