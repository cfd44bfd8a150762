// The DOS side of the forms test: runs each case of this program's table
// (made by forms.py) through fx_run (runner.s), in a copy of the program's
// segment (sandbox.S), and prints what it left, one line a case: its
// number, r4 to r15, SP, the SP it came from, the status bits read, each byte
// of the data area that differs from how it began, as OFFSET=VALUE, and each
// byte it wrote into the copy's PSP, as POFFSET=VALUE. With an argument it
// prints only the last line, a sum of it all, which the emulated 8086 and
// 80286 must give the same.
#include "driver/driver.h"
#include "rt/console.h"
#include "rt/rt.h"

extern "C" {
// per case: number, code, r4..r15, patch count, then per patch (size << 8 | offset, value)
extern const uint16_t fx_table[];
// the data area as a case begins: the pattern with the case's patches
extern uint8_t fx_data[256];
extern const uint8_t fx_pattern[256];
// the end of the program's image and bss (src/dos/dos.ld)
extern char _end[];
extern uint16_t fx_in[12];
extern uint16_t fx_out[13];
extern uint16_t fx_saved_sp;
extern uint8_t fx_bits;
// fx_run (runner.s) in a copy of the program's segment (sandbox.S), and what the
// copy's data area and first 256 bytes hold after it
int16_t fx_sandbox_init();
void fx_sandbox_run(uint16_t code);
extern uint8_t fx_result[256];
extern uint8_t fx_low[256];
// the offset of the first byte where a and b differ, or count
uint16_t fx_difference(const uint8_t* a, const uint8_t* b, uint16_t count);
}

namespace {

constexpr uint16_t STACK = 0x80;  // from here on the data area is a stack, not compared below SP

uint16_t sum_low;
uint16_t sum_high;

void mix(uint16_t word)
{
    sum_low = static_cast<uint16_t>(sum_low + word);
    sum_high = static_cast<uint16_t>(sum_high + sum_low);
}

uint16_t address(const volatile void* p)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// one line of output, written in one piece: rt_printf's digit at a time costs more than the cases
char line[2048];
uint16_t length;

void put(char c)
{
    line[length++] = c;
}

void put_hex(uint16_t value, int16_t digits)
{
    for (int16_t shift = static_cast<int16_t>(4 * (digits - 1)); shift >= 0;
         shift = static_cast<int16_t>(shift - 4)) {
        const uint16_t digit = (value >> shift) & 15;
        put(static_cast<char>(digit < 10 ? '0' + digit : 'A' - 10 + digit));
    }
}

// the least digits, as %X
void put_short_hex(uint16_t value)
{
    int16_t digits = 1;
    while (digits < 4 && value >> (4 * digits) != 0) {
        ++digits;
    }
    put_hex(value, digits);
}

void put_decimal(uint16_t value)
{
    if (value >= 10) {
        put_decimal(value / 10);
    }
    put(static_cast<char>('0' + value % 10));
}

// Each byte where now and before differ, but those in [skip_from, skip_to),
// into the sum and, unless sums_only, the line as " PREFIX OFFSET=VALUE".
void differences(const uint8_t* now, const uint8_t* before, uint16_t skip_from, uint16_t skip_to,
                 uint16_t tag, const char* prefix, bool sums_only)
{
    for (uint16_t i = fx_difference(now, before, 256); i < 256;
         i = static_cast<uint16_t>(
             i + 1 + fx_difference(now + i + 1, before + i + 1, static_cast<uint16_t>(255 - i)))) {
        if (i >= skip_from && i < skip_to) {
            continue;
        }
        mix(static_cast<uint16_t>(tag | i << 8 | now[i]));
        if (!sums_only) {
            put(' ');
            for (const char* p = prefix; *p != '\0'; ++p) {
                put(*p);
            }
            put_short_hex(i);
            put('=');
            put_short_hex(now[i]);
        }
    }
}

}  // namespace

int siloset_main(int16_t argc, char** argv)
{
    (void)argv;
    const bool sums_only = argc > 1;
    // the data area must lie above the program and below its stack
    const uint16_t data_at = address(fx_data);
    uint8_t here = 0;
    if (address(&here) < data_at + 0x200 || address(_end) > data_at) {
        rt_printf("the data area at %04X is not free: the program ends at %04X, its stack is at %04X\n",
                  data_at, address(_end), address(&here));
        return 2;
    }
    for (uint16_t i = 0; i < 256; ++i) {
        fx_data[i] = fx_pattern[i];
    }
    if (fx_sandbox_init() == 0) {
        rt_printf("the program's memory holds no copy of its segment\n");
        return 2;
    }
    uint16_t count = 0;
    const uint16_t* entry = fx_table;
    while (entry[1] != 0) {
        const uint16_t number = entry[0];
        for (uint16_t i = 0; i < 12; ++i) {
            fx_in[i] = entry[2 + i];
        }
        const uint16_t patches = entry[14];
        const uint16_t* const patch = entry + 15;
        for (uint16_t i = 0; i < 2 * patches; i = static_cast<uint16_t>(i + 2)) {
            const uint16_t offset = patch[i] & 0xFF;
            fx_data[offset] = static_cast<uint8_t>(patch[i + 1]);
            if (patch[i] >> 8 == 2) {
                fx_data[(offset + 1) & 0xFF] = static_cast<uint8_t>(patch[i + 1] >> 8);
            }
        }
        fx_bits = 0;
        fx_sandbox_run(entry[1]);
        const uint16_t sp = fx_out[12];
        const bool on_data_stack = sp >= data_at + STACK && sp <= data_at + 0x100;
        mix(number);
        for (uint16_t i = 0; i < 12; ++i) {
            mix(fx_out[i]);
        }
        mix(on_data_stack ? sp : static_cast<uint16_t>(sp - fx_saved_sp));
        mix(fx_bits);
        length = 0;
        if (!sums_only) {
            put_decimal(number);
            for (uint16_t i = 0; i < 12; ++i) {
                put(' ');
                put_hex(fx_out[i], 4);
            }
            put(' ');
            put_hex(sp, 4);
            put(' ');
            put_hex(fx_saved_sp, 4);
            put(' ');
            put_short_hex(fx_bits);
        }
        // what lies below SP is not kept on a PC, whose interrupts push there
        const uint16_t below = on_data_stack ? static_cast<uint16_t>(sp - data_at) : STACK;
        differences(fx_result, fx_data, STACK, below, 0, "", sums_only);
        // nothing outside the data area is a case's to write: the copy's PSP held the pattern
        differences(fx_low, fx_pattern, 0, 0, 0xF000, "P", sums_only);
        if (!sums_only) {
            put('\n');
            console_write(line, length);
        }
        // the pattern back where the patches were
        for (uint16_t i = 0; i < 2 * patches; i = static_cast<uint16_t>(i + 2)) {
            const uint16_t offset = patch[i] & 0xFF;
            fx_data[offset] = fx_pattern[offset];
            fx_data[(offset + 1) & 0xFF] = fx_pattern[(offset + 1) & 0xFF];
        }
        ++count;
        entry = patch + 2 * patches;
    }
    rt_printf("%d cases, sum %04X%04X\n", count, sum_high, sum_low);
    return 0;
}
