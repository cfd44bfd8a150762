// Port I/O and the BIOS data area under DOS: the processor's own in and out
// instructions, and low memory read through FS so that DS and ES, which the
// compiler relies on, are never changed.
#include "uart/ports.h"

uint8_t port_read(uint16_t port)
{
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

void port_write(uint16_t port, uint8_t value)
{
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

uint16_t bda_word(uint16_t address)
{
    uint16_t value;
    // SI as the base gives a 16-bit address: the address is all there is of it
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0"
                 : "=r"(value)
                 : "r"(static_cast<uint16_t>(0)), "S"(address)
                 : "memory");
    return value;
}
