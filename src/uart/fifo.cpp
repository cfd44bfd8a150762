#include "uart/fifo.h"

#include "uart/ports.h"
#include "uart/uart8250reg.h"

// 40:00 port_com[4], the bases the BIOS found for COM1 to COM4
const uint16_t com_base_slots[4] = {0x0400, 0x0402, 0x0404, 0x0406};

uint16_t com_base(int16_t port)
{
    // callers pass 1 to 4 only; anything else reads as "not installed"
    if (port < 1 || port > 4) {
        return 0;
    }
    return bda_word(com_base_slots[port - 1]);
}

uint8_t trigger_bits(int16_t depth)
{
    if (depth == 1) {
        return 0;
    }
    if (depth == 4) {
        return 1;
    }
    if (depth == 14) {
        return 3;
    }
    return 2;
}

// Kept out of line: inlined into both its callers, and those into the
// driver, it would be worked out again on every path through them.
__attribute__((noinline)) static uint8_t enable_value(int16_t depth)
{
    return static_cast<uint8_t>((trigger_bits(depth) << UART_FCR_TRIGGER_SHIFT) | UART_FCR_FIFO_ENABLE);
}

static uint16_t fifo_register(uint16_t base)
{
    return static_cast<uint16_t>(base + UART_IIR_FCR_OFFSET);
}

// Kept out of line: inlined into the driver's loop over the ports, its values
// would add to the many live there, which the DOS build keeps in memory.
__attribute__((noinline)) ProbeResult is_it_16550(uint16_t base, int16_t depth)
{
    // worked out first, so that nothing comes between the read and the write
    const uint8_t enable = enable_value(depth);
    const uint16_t reg = fifo_register(base);
    const uint8_t before = static_cast<uint8_t>(port_read(reg) & UART_IIR_FIFO_MASK);
    port_write(reg, enable);
    const uint8_t after_raw = port_read(reg);
    // nothing that answers so is a UART: write no more to whatever is there
    if ((after_raw & UART_IIR_ID_MASK) == UART_IIR_NO_UART) {
        return PROBE_NO_FIFO;
    }
    const uint8_t after = static_cast<uint8_t>(after_raw & UART_IIR_FIFO_MASK);
    // one more write: off, or the enable value again for FIFOs that were on
    ProbeResult result = PROBE_WAS_OFF;
    uint8_t second = UART_FCR_FIFO_OFF;
    if (after != UART_IIR_FIFO_WORKING) {
        if (after == 0) {
            return PROBE_NO_FIFO;
        }
        // a 16550 shows 10 here: its FIFOs are on but unusable, so switch them off
        result = PROBE_NO_FIFO;
    } else if (before != 0) {
        // the FIFOs were on: keep them on, now with the caller's trigger level
        second = enable;
        result = PROBE_WAS_ON;
    }
    port_write(reg, second);
    return result;
}

void fifo_enable(uint16_t base, int16_t depth)
{
    port_write(fifo_register(base), enable_value(depth));
}

void fifo_disable(uint16_t base)
{
    port_write(fifo_register(base), UART_FCR_FIFO_OFF);
}
