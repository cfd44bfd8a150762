// The few DOS services the run-time needs, kept apart from the code that uses
// them so that the buffering, environment and argument logic also build and
// run on the host against a stand-in. Those written in 8086 assembly
// (dos_calls.S) have C names.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
// INT 21h function 40h: writes count bytes to a DOS file handle.
void dos_write(uint16_t handle, const char* bytes, uint16_t count);

// INT 21h function 4400h: the device information word of a handle, 0 when
// DOS refuses the call.
uint16_t dos_device_info(uint16_t handle);

// INT 21h function 30h: the DOS major version.
uint8_t dos_major_version();

// A byte and a word at segment:offset, outside the program's own segment.
uint8_t far_byte(uint16_t segment, uint16_t offset);
uint16_t far_word(uint16_t segment, uint16_t offset);

// The processor's in and out instructions on a byte port.
uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
}

// 1 when standard output is the console device, 0 when it is redirected to a
// file or another device; DOS is asked once.
int16_t dos_stdout_is_console();

// One byte of the environment block (the segment at PSP:2Ch); 0 everywhere
// when the program was given no environment.
uint8_t env_byte(uint16_t offset);
