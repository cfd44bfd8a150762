// The program's whole contact with the UART: the BIOS base-address lookup,
// the FIFO probe, and switching the FIFOs on and off.
#pragma once

#include <stdint.h>

enum ProbeResult : uint8_t {
    PROBE_NO_FIFO = 0,  // no working FIFOs (or nothing that looks like a UART)
    PROBE_WAS_OFF = 1,  // a 16550A whose FIFOs were off, and are off again
    PROBE_WAS_ON = 2,   // a 16550A whose FIFOs were on, now with the caller's depth
};

// Physical addresses of the BIOS data area words holding COM1 to COM4's bases.
extern const uint16_t com_base_slots[4];

// Base I/O address of COM1 to COM4 as the BIOS holds it; 0 when not installed.
uint16_t com_base(int16_t port);

// Probes the UART at base through base + 2 and leaves its FIFOs as found.
ProbeResult is_it_16550(uint16_t base, int16_t depth);

// FIFOs on, with the receiver trigger level of depth.
void fifo_enable(uint16_t base, int16_t depth);

// FIFOs off.
void fifo_disable(uint16_t base);

// Trigger code 0 to 3 for depth 1, 4, 8, 14; 2 (depth 8) for any other value.
uint8_t trigger_bits(int16_t depth);
