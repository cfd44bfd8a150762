// The DOS environment block: NAME=value strings, each ended by NUL, the
// block ended by an empty string; from DOS 3 on a word count and the
// program's full path follow it.
#include "rt/env_dos.h"
#include "rt/dos.h"
#include "rt/rt.h"

// DOS never makes an environment larger than 32 KB; nothing is read beyond.
static const uint16_t env_limit = 0x8000;

// Copies the NUL-terminated text at offset into buffer, cut to size - 1.
static void copy_env_text(uint16_t offset, char* buffer, size_t size)
{
    size_t i = 0;
    for (; i + 1 < size && offset < env_limit; ++i, ++offset) {
        buffer[i] = static_cast<char>(env_byte(offset));
        if (buffer[i] == '\0') {
            return;
        }
    }
    buffer[i] = '\0';
}

// Offset of the value of name's string, or 0 when there is none; also finds
// where the block ends, for the program path after it.
static uint16_t find_env(const char* name, uint16_t* block_end)
{
    uint16_t offset = 0;
    while (offset < env_limit && env_byte(offset) != 0) {
        uint16_t at = offset;
        const char* wanted = name;
        while (*wanted != '\0' && at < env_limit && env_byte(at) == static_cast<uint8_t>(*wanted)) {
            ++wanted;
            ++at;
        }
        const bool found = *wanted == '\0' && at < env_limit && env_byte(at) == '=';
        if (found && name[0] != '\0') {
            return static_cast<uint16_t>(at + 1);
        }
        while (offset < env_limit && env_byte(offset) != 0) {
            ++offset;
        }
        ++offset;
    }
    *block_end = offset;
    return 0;
}

static char env_value[256];

const char* env_lookup(const char* name)
{
    uint16_t block_end;
    const uint16_t value = find_env(name, &block_end);
    if (value == 0) {
        return nullptr;
    }
    // longer values than a SET command line can make are cut here
    copy_env_text(value, env_value, sizeof env_value);
    return env_value;
}

void env_program_path(char* buffer, size_t size)
{
    buffer[0] = '\0';
    uint16_t block_end = 0;
    find_env("", &block_end);
    const uint16_t count_at = static_cast<uint16_t>(block_end + 1);
    if (dos_major_version() < 3 || count_at + 2 >= env_limit) {
        return;
    }
    if ((env_byte(count_at) | env_byte(static_cast<uint16_t>(count_at + 1))) == 0) {
        return;
    }
    copy_env_text(static_cast<uint16_t>(count_at + 2), buffer, size);
}
