// The DOS services of dos.h as INT 21h calls, and the environment read
// through GS so that DS and ES stay the program's own segment. The function
// numbers are loaded in the assembly, as 16-bit moves.
#include "dos/dos.h"

// The program segment prefix sits at offset 0 of a .COM program's segment.
extern "C" const uint8_t psp[256];

void dos_write(uint16_t handle, const char* bytes, uint16_t count)
{
    asm volatile("movb $0x40, %%ah\n\tint $0x21"
                 : "+c"(count)
                 : "b"(handle), "d"(bytes)
                 : "ax", "memory", "cc");
}

// The device information word of standard output, 0 until asked and with bit
// 15 set from then on: the answer looks at bits 7 and 1 alone.
static uint16_t stdout_info;

int16_t dos_stdout_is_console()
{
    if (stdout_info == 0) {
        // the device information word; 0 when DOS refuses the call
        uint16_t info;
        asm volatile("movw $0x4400, %%ax\n\t"
                     "movw $1, %%bx\n\t"
                     "int $0x21\n\t"
                     "jnc 1f\n\t"
                     "xorw %%dx, %%dx\n"
                     "1:"
                     : "=d"(info)
                     :
                     : "ax", "bx", "cc");
        stdout_info = static_cast<uint16_t>(info | 0x8000);
    }
    // a character device (bit 7) that is the console output (bit 1)
    return (~stdout_info & 0x82) == 0 ? 1 : 0;
}

uint8_t dos_major_version()
{
    uint8_t major;
    asm volatile("movw $0x3000, %%ax\n\tint $0x21" : "=a"(major) : : "bx", "cx", "cc");
    return major;
}

uint8_t env_byte(uint16_t offset)
{
    const uint16_t segment = static_cast<uint16_t>(psp[0x2C] | (psp[0x2D] << 8));
    if (segment == 0) {
        return 0;
    }
    uint8_t value;
    // SI as the base gives a 16-bit address: the offset is all there is of it
    asm("movw %w1, %%gs\n\tmovb %%gs:(%w2), %0" : "=q"(value) : "r"(segment), "S"(offset));
    return value;
}
