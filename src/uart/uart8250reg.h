// Register bits of the 8250-family UART register at base + 2 that the
// program touches: the IIR when read, the FCR when written.
#pragma once

#include <stdint.h>

// base + 2: reads as the IIR, writes as the FCR; the FCR cannot be read back
constexpr uint16_t UART_IIR_FCR_OFFSET = 2;

// FCR bit 0: both FIFOs enabled
constexpr uint8_t UART_FCR_FIFO_ENABLE = 0x01;
// FCR bits 7-6: receiver trigger level (00 = 1, 01 = 4, 10 = 8, 11 = 14)
constexpr uint8_t UART_FCR_TRIGGER_SHIFT = 6;
// FCR value that switches both FIFOs off (no reset, DMA mode 0)
constexpr uint8_t UART_FCR_FIFO_OFF = 0x00;

// IIR bits 7-6: FIFO state (11 on, 10 on but unusable, 00 off or none)
constexpr uint8_t UART_IIR_FIFO_MASK = 0xC0;
// IIR bits 7-6 = 11: FIFOs enabled and working (16550A)
constexpr uint8_t UART_IIR_FIFO_WORKING = 0xC0;
// IIR bits 3-0: bit 0 set when no interrupt is pending, bits 3-1 the interrupt's id
constexpr uint8_t UART_IIR_ID_MASK = 0x0F;
// IIR bits 3-0 all set: "none pending" with an id, which no UART reads (an empty bus reads 0xFF)
constexpr uint8_t UART_IIR_NO_UART = 0x0F;
