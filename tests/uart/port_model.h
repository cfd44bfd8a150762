// A model of the UART registers at base + 2 and of the BIOS data area's COM
// words, standing in for port_read, port_write and bda_word; it logs every access.
// Plain C++ with no test framework, so the fuzzer links it too.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

enum class Chip {
    UART_8250,      // 8250 or 16450: the IIR alone, FCR writes have no effect
    UART_16550,     // FIFOs enable but are unusable: IIR bits 7-6 read 10
    UART_16550A,    // working FIFOs: IIR bits 7-6 read 11 while enabled
    UART_16750,     // 16750 in 16-byte mode: reads as a 16550A
    UART_16750_64,  // 16750 in 64-byte mode (set under DLAB, kept by FCR writes): IIR bit 5 set while enabled
    UART_16650_PENDING,  // 16650/16950 with a special-character interrupt pending: IIR bits 5-4 read 01
    EMPTY_BUS,           // nothing answers: every read gives 0xFF
    FLOATING_BUS_7F,     // nothing answers, the bus floats to 0x7F
    FLOATING_BUS_BF,     // nothing answers, the bus floats to 0xBF
    SCRIPTED,            // reads come from a list, the last one repeating; writes are kept
};

struct PortAccess {
    char op;  // 'R' or 'W'
    uint16_t port;
    uint8_t value;
    bool operator==(const PortAccess& other) const
    {
        return op == other.op && port == other.port && value == other.value;
    }
};

std::string describe(const std::vector<PortAccess>& log);

namespace model {

// No UARTs, every COM word 0, logs cleared.
void reset();

// Forgets the logged accesses, keeping every chip's state.
void clear_log();

// Puts a chip at base; fcr is what its FIFO Control Register holds at power-on
// or from an earlier run (bit 0 set: FIFOs on).
void install(uint16_t base, Chip chip, uint8_t fcr = 0x00);

// A register whose reads follow reads in order, the last one repeating.
void install_scripted(uint16_t base, const std::vector<uint8_t>& reads);

// The BIOS data area word for COM1 to COM4.
void set_com_word(int port, uint16_t base);

const std::vector<PortAccess>& accesses();
std::vector<uint8_t> writes();
const std::vector<uint16_t>& bda_reads();

// What the chip at base holds in its FCR now (a 16550A's trigger bits and enable).
uint8_t fcr(uint16_t base);

}  // namespace model
