// The DOS services of dos.h that are more than one call: the console
// question, asked once, and the environment block read where it lies.
#include "dos/dos.h"

// The program segment prefix sits at offset 0 of a .COM program's segment, so
// its words are aligned: a word of it is read as one.
extern "C" alignas(2) const uint8_t psp[256];

// The device information word of standard output, 0 until asked and with bit
// 15 set from then on: the answer looks at bits 7 and 1 alone.
static uint16_t stdout_info;

int16_t dos_stdout_is_console()
{
    if (stdout_info == 0) {
        stdout_info = static_cast<uint16_t>(dos_device_info(1) | 0x8000);
    }
    // a character device (bit 7) that is the console output (bit 1)
    return (~stdout_info & 0x82) == 0 ? 1 : 0;
}

uint8_t env_byte(uint16_t offset)
{
    const uint16_t segment = static_cast<uint16_t>(psp[0x2C] | (psp[0x2D] << 8));
    return segment == 0 ? 0 : far_byte(segment, offset);
}
