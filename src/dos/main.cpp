// The C++ half of the DOS start-up: the argument vector from the command
// tail and the environment, the program, and the output flushed.
#include "dos/cmdtail.h"
#include "dos/env.h"
#include "driver/driver.h"
#include "rt/console.h"

extern "C" alignas(2) const uint8_t psp[256];

// A tail holds at most 127 characters, so at most 64 arguments. The start-up
// zeroes the bss, so the entry after the last argument is already null.
static char tail_storage[128];
static char* args[1 + 64 + 1];
static char program_path[128];

extern "C" int dos_main()
{
    env_program_path(program_path, sizeof program_path);
    args[0] = program_path;
    const uint16_t length = psp[0x80] < 127 ? psp[0x80] : 127;
    const int16_t count =
        split_command_tail(reinterpret_cast<const char*>(psp + 0x81), length, tail_storage, args + 1, 64);
    const int status = siloset_main(static_cast<int16_t>(1 + count), args);
    console_flush();
    return status;
}
