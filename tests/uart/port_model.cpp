#include "uart/port_model.h"

#include <cstdio>
#include <map>

#include "uart/ports.h"

namespace {

struct Uart {
    Chip chip;
    uint8_t fcr;
    std::vector<uint8_t> script;
    size_t next_read;
};

std::map<uint16_t, Uart> uarts;  // keyed by the register address, base + 2
uint16_t com_words[4];
std::vector<PortAccess> log;
std::vector<uint16_t> bda_log;

uint8_t iir_of(Uart& uart)
{
    const bool enabled = (uart.fcr & 0x01) != 0;
    switch (uart.chip) {
    case Chip::UART_8250:
        return 0x01;  // no interrupt pending, no FIFO bits ever
    case Chip::UART_16550:
        return enabled ? 0x81 : 0x01;
    case Chip::UART_16550A:
    case Chip::UART_16750:
        return enabled ? 0xC1 : 0x01;
    case Chip::UART_16750_64:
        return enabled ? 0xE1 : 0x01;
    case Chip::UART_16650_PENDING:
        return enabled ? 0xD0 : 0x10;
    case Chip::EMPTY_BUS:
        return 0xFF;
    case Chip::FLOATING_BUS_7F:
        return 0x7F;
    case Chip::FLOATING_BUS_BF:
        return 0xBF;
    case Chip::SCRIPTED:
        if (uart.script.empty()) {
            return 0xFF;
        }
        if (uart.next_read + 1 < uart.script.size()) {
            return uart.script[uart.next_read++];
        }
        return uart.script.back();
    }
    return 0xFF;
}

}  // namespace

std::string describe(const std::vector<PortAccess>& accesses)
{
    std::string text;
    for (const PortAccess& access : accesses) {
        char line[32];
        std::snprintf(line, sizeof line, "%c %04X %02X\n", access.op, access.port, access.value);
        text += line;
    }
    return text;
}

namespace model {

void reset()
{
    uarts.clear();
    for (uint16_t& word : com_words) {
        word = 0;
    }
    clear_log();
}

void clear_log()
{
    log.clear();
    bda_log.clear();
}

void install(uint16_t base, Chip chip, uint8_t fcr)
{
    uarts[static_cast<uint16_t>(base + 2)] = Uart{chip, fcr, {}, 0};
}

void install_scripted(uint16_t base, const std::vector<uint8_t>& reads)
{
    uarts[static_cast<uint16_t>(base + 2)] = Uart{Chip::SCRIPTED, 0x00, reads, 0};
}

void set_com_word(int port, uint16_t base)
{
    com_words[port - 1] = base;
}

const std::vector<PortAccess>& accesses()
{
    return log;
}

std::vector<uint8_t> writes()
{
    std::vector<uint8_t> values;
    for (const PortAccess& access : log) {
        if (access.op == 'W') {
            values.push_back(access.value);
        }
    }
    return values;
}

const std::vector<uint16_t>& bda_reads()
{
    return bda_log;
}

uint8_t fcr(uint16_t base)
{
    return uarts.at(static_cast<uint16_t>(base + 2)).fcr;
}

}  // namespace model

uint8_t port_read(uint16_t port)
{
    const auto found = uarts.find(port);
    const uint8_t value = found == uarts.end() ? 0xFF : iir_of(found->second);
    log.push_back(PortAccess{'R', port, value});
    return value;
}

void port_write(uint16_t port, uint8_t value)
{
    log.push_back(PortAccess{'W', port, value});
    const auto found = uarts.find(port);
    if (found != uarts.end()) {
        found->second.fcr = value;
    }
}

uint16_t bda_word(uint16_t address)
{
    bda_log.push_back(address);
    // anything but the four COM words reads 0xFFFF, which tests then catch in the log
    if (address < 0x0400 || address > 0x0406 || (address & 1) != 0) {
        return 0xFFFF;
    }
    return com_words[(address - 0x0400) / 2];
}
