// Port I/O and the BIOS data area under DOS: the processor's own in and out
// instructions, and low memory read in segment 0.
#include "uart/ports.h"
#include "dos/dos.h"

uint8_t port_read(uint16_t port)
{
    return port_in(port);
}

void port_write(uint16_t port, uint8_t value)
{
    port_out(port, value);
}

uint16_t bda_word(uint16_t address)
{
    return far_word(0, address);
}
