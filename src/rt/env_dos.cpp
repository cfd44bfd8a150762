// The DOS environment block: NAME=value strings, each ended by NUL, the
// block ended by an empty string; from DOS 3 on a word count (1) and the
// program's full path follow it.
#include "rt/env_dos.h"
#include "rt/dos.h"
#include "rt/rt.h"

// DOS never makes an environment larger than 32 KB; nothing is read beyond.
static const uint16_t env_limit = 0x8000;

// Copies the string at offset into buffer, cut to size - 1 characters, and
// returns the offset just past its NUL.
static uint16_t copy_env_string(uint16_t offset, char* buffer, size_t size)
{
    size_t length = 0;
    char c;
    do {
        c = offset < env_limit ? static_cast<char>(env_byte(offset++)) : '\0';
        if (length + 1 < size) {
            buffer[length++] = c;
        }
    } while (c != '\0');
    buffer[size - 1] = '\0';
    return offset;
}

// One string at a time in near memory, where it can be compared.
static char env_string[256];

const char* env_lookup(const char* name)
{
    uint16_t offset = 0;
    for (;;) {
        offset = copy_env_string(offset, env_string, sizeof env_string);
        if (env_string[0] == '\0') {
            return nullptr;
        }
        const char* at = env_string;
        const char* wanted = name;
        while (*wanted != '\0' && *at == *wanted) {
            ++at;
            ++wanted;
        }
        if (*wanted == '\0' && *at == '=') {
            return at + 1;
        }
    }
}

void env_program_path(char* buffer, size_t size)
{
    uint16_t offset = 0;
    do {
        offset = copy_env_string(offset, buffer, size);
    } while (buffer[0] != '\0');
    if (dos_major_version() >= 3 && env_byte(offset) != 0) {
        copy_env_string(static_cast<uint16_t>(offset + 2), buffer, size);
    }
}
