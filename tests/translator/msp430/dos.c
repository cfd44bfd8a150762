/* The DOS services of src/dos/dos.h on the MSP430 simulator: what the
 * program writes goes out through mspdebug's console (simio console, a byte
 * register at 00FFh) as lines of hexadecimal, each begun with '@', because
 * the console prints a line at each newline and stops at a NUL; sim.py reads
 * them back into bytes. The program has no environment and no console. */
#include <stdint.h>

#define CONSOLE (*(volatile uint8_t*)0x00FF)

static uint16_t column;

static void put(uint8_t c)
{
    CONSOLE = c;
}

static void put_hex(uint8_t nibble)
{
    put((uint8_t)(nibble < 10 ? '0' + nibble : 'a' - 10 + nibble));
}

void dos_write(uint16_t handle, const char* bytes, uint16_t count)
{
    (void)handle;
    for (; count != 0; --count, ++bytes) {
        if (column == 0) {
            put('@');
        }
        put_hex((uint8_t)((uint8_t)*bytes >> 4));
        put_hex((uint8_t)(*bytes & 15));
        if (++column == 32) {
            put('\n');
            column = 0;
        }
    }
}

/* 0: standard output is a file, so the output is written in large pieces */
uint16_t dos_device_info(uint16_t handle)
{
    (void)handle;
    return 0;
}

uint8_t dos_major_version(void)
{
    return 5;
}

/* the environment's segment in the PSP is 0, so nothing reads another segment */
uint8_t far_byte(uint16_t segment, uint16_t offset)
{
    (void)segment;
    (void)offset;
    return 0;
}

/* the program's status, on a line of its own after the output: "=XXXX" */
void sim_exit(uint16_t status)
{
    if (column != 0) {
        put('\n');
    }
    put('=');
    for (int i = 0; i < 4; ++i) {
        put_hex((uint8_t)(status >> 12));
        status = (uint16_t)(status << 4);
    }
    put('\n');
}
