// The three platform operations of the UART layer; the build links one
// implementation: port instructions on DOS, ioperm and /dev/mem on Linux,
// a recording register model in the tests.
#pragma once

#include <stdint.h>

// One byte from an I/O port; every call reaches the port.
uint8_t port_read(uint16_t port);

// One byte to an I/O port; every call reaches the port, even a repeated value.
void port_write(uint16_t port, uint8_t value);

// The 16-bit little-endian word at a physical address below 64 KB (segment 0).
uint16_t bda_word(uint16_t address);
