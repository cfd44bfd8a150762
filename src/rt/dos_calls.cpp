// The DOS services of dos.h as INT 21h calls, and the environment read
// through FS so that DS and ES stay the program's own segment.
#include "rt/dos.h"

// The program segment prefix sits at offset 0 of a .COM program's segment.
extern "C" const uint8_t psp[256];

void dos_write(uint16_t handle, const char* bytes, uint16_t count)
{
    uint16_t ax = 0x4000;
    asm volatile("int $0x21" : "+a"(ax), "+c"(count) : "b"(handle), "d"(bytes) : "memory", "cc");
}

static int8_t stdout_kind;  // 0 not asked yet, 1 the console, 2 anything else

int16_t dos_stdout_is_console()
{
    if (stdout_kind == 0) {
        uint16_t ax = 0x4400;
        uint16_t info = 0;
        uint8_t failed;
        asm volatile("int $0x21\n\tsetc %2" : "+a"(ax), "+d"(info), "=q"(failed) : "b"(1) : "cc");
        // a character device (bit 7) that is the console output (bit 1)
        stdout_kind = failed == 0 && (info & 0x82) == 0x82 ? 1 : 2;
    }
    return stdout_kind == 1;
}

uint8_t dos_major_version()
{
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "bx", "cx", "cc");
    return static_cast<uint8_t>(ax);
}

uint8_t env_byte(uint16_t offset)
{
    const uint16_t segment = static_cast<uint16_t>(psp[0x2C] | (psp[0x2D] << 8));
    if (segment == 0) {
        return 0;
    }
    uint8_t value;
    asm("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
        : "=q"(value)
        : "r"(segment), "r"(static_cast<uint32_t>(offset)));
    return value;
}
