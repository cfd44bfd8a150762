// The DOS environment block: NAME=value strings, each ended by NUL, the
// block ended by an empty string; from DOS 3 on a word count (1) and the
// program's full path follow it. It lies in a segment of its own, so it is
// compared and converted where it lies, a byte at a time, and never copied.
#include "rt/env_dos.h"
#include "rt/dos.h"
#include "rt/rt.h"

// DOS never makes an environment larger than 32 KB; nothing is read beyond.
static const uint16_t env_limit = 0x8000;

static char env_char(uint16_t offset)
{
    return offset < env_limit ? static_cast<char>(env_byte(offset)) : '\0';
}

// The offset just past the NUL of the string at offset.
static uint16_t skip_string(uint16_t offset)
{
    while (env_char(offset) != '\0') {
        ++offset;
    }
    return static_cast<uint16_t>(offset + 1);
}

static char next_env_char(void* source)
{
    uint16_t& offset = *static_cast<uint16_t*>(source);
    const char c = env_char(offset);
    if (c != '\0') {
        ++offset;
    }
    return c;
}

int16_t env_number(const char* name, long* number)
{
    for (uint16_t offset = 0; env_char(offset) != '\0'; offset = skip_string(offset)) {
        uint16_t at = offset;
        const char* wanted = name;
        while (*wanted != '\0' && env_char(at) == *wanted) {
            ++at;
            ++wanted;
        }
        if (*wanted == '\0' && env_char(at) == '=') {
            ++at;
            *number = text_to_long_read(next_env_char, &at);
            return 1;
        }
    }
    return 0;
}

void env_program_path(char* buffer, size_t size)
{
    uint16_t offset = 0;
    while (env_char(offset) != '\0') {
        offset = skip_string(offset);
    }
    ++offset;  // past the empty string that ends the block
    size_t length = 0;
    if (dos_major_version() >= 3 && env_char(offset) != '\0') {
        for (offset = static_cast<uint16_t>(offset + 2); length + 1 < size && env_char(offset) != '\0';
             ++offset) {
            buffer[length++] = env_char(offset);
        }
    }
    buffer[length] = '\0';
}
