// The DOS side of the forms test: runs each case of this program's table
// (made by forms.py) through fx_run (runner.s), in a copy of the program's
// segment (sandbox.S), and prints what it left, one
// line a case: its number, r4 to r15, SP, the SP it came from, the status
// bits read, and each byte of the data area that differs from how it began,
// as OFFSET=VALUE, and of the PSP, as POFFSET=VALUE. With an argument it prints only the last line, a sum of
// it all, which the emulated 8086 and 286 must give the same.
#include "driver/driver.h"
#include "rt/rt.h"

extern "C" {
// per case: number, code, r4..r15, patch count, then per patch (size << 8 | offset, value)
extern const uint16_t fx_table[];
// the data area, and what it holds before a case's patches
extern uint8_t fx_data[256];
extern const uint8_t fx_pattern[256];
// the end of the program's image and bss (src/dos/dos.ld)
extern char _end[];
extern uint16_t fx_in[12];
extern uint16_t fx_out[13];
extern uint16_t fx_saved_sp;
extern uint8_t fx_bits;
// fx_run (runner.s) in a copy of the program's segment (sandbox.S); fx_low: the copy's first 256 bytes after
// it
int16_t fx_sandbox_init();
void fx_sandbox_run(uint16_t code);
extern uint8_t fx_low[256];
}

namespace {

constexpr uint16_t STACK = 0x80;  // from here on the data area is a stack, not compared below SP

uint8_t initial[256];
bool written[256];
uint16_t sum_low;
uint16_t sum_high;

void mix(uint16_t word)
{
    sum_low = static_cast<uint16_t>(sum_low + word);
    sum_high = static_cast<uint16_t>(sum_high + sum_low);
}

volatile uint8_t* data()
{
    return fx_data;
}

uint16_t address(const volatile void* p)
{
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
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
        const uint16_t* patch = entry + 15;
        for (uint16_t i = 0; i < 256; ++i) {
            initial[i] = fx_pattern[i];
        }
        for (uint16_t i = 0; i < patches; ++i, patch += 2) {
            const uint16_t offset = patch[0] & 0xFF;
            initial[offset] = static_cast<uint8_t>(patch[1]);
            if (patch[0] >> 8 == 2) {
                initial[(offset + 1) & 0xFF] = static_cast<uint8_t>(patch[1] >> 8);
            }
        }
        for (uint16_t i = 0; i < 256; ++i) {
            data()[i] = initial[i];
        }
        fx_bits = 0;
        fx_sandbox_run(entry[1]);
        // nothing outside the data area is a case's to write: what it wrote into the copy's
        // PSP, which held the data area's pattern
        for (uint16_t i = 0; i < 256; ++i) {
            written[i] = fx_low[i] != fx_pattern[i];
        }
        const uint16_t sp = fx_out[12];
        const bool on_data_stack = sp >= data_at + STACK && sp <= data_at + 0x100;
        mix(number);
        for (uint16_t i = 0; i < 12; ++i) {
            mix(fx_out[i]);
        }
        mix(on_data_stack ? sp : static_cast<uint16_t>(sp - fx_saved_sp));
        mix(fx_bits);
        if (!sums_only) {
            rt_printf("%d %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %04X %X", number,
                      fx_out[0], fx_out[1], fx_out[2], fx_out[3], fx_out[4], fx_out[5], fx_out[6], fx_out[7],
                      fx_out[8], fx_out[9], fx_out[10], fx_out[11], sp, fx_saved_sp, fx_bits);
        }
        // what lies below SP is not kept on a PC, whose interrupts push there
        const uint16_t below = on_data_stack ? static_cast<uint16_t>(sp - data_at) : STACK;
        for (uint16_t i = 0; i < 256; ++i) {
            const uint8_t value = data()[i];
            if (value != initial[i] && !(i >= STACK && i < below)) {
                mix(static_cast<uint16_t>(i << 8 | value));
                if (!sums_only) {
                    rt_printf(" %X=%X", i, value);
                }
            }
        }
        for (uint16_t i = 0; i < 256; ++i) {
            if (written[i]) {
                mix(static_cast<uint16_t>(0xF000 | i));
                if (!sums_only) {
                    rt_printf(" P%X=%X", i, fx_low[i]);
                }
            }
        }
        if (!sums_only) {
            rt_printf("\n");
        }
        ++count;
        entry = patch;
    }
    rt_printf("%d cases, sum %04X%04X\n", count, sum_high, sum_low);
    return 0;
}
