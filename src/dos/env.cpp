// The DOS environment block: NAME=value strings, each ended by NUL, the
// block ended by an empty string; from DOS 3 on a word count (1) and the
// program's full path follow it. It lies in a segment of its own, so it is
// read where it lies, once from its start, a byte at a time, and never copied.
#include "dos/env.h"
#include "dos/dos.h"
#include "rt/rt.h"

static uint16_t env_offset;  // where the next byte is read

// The byte at env_offset, which moves on past it. DOS never makes an
// environment larger than 32 KB, and nothing is read beyond: NUL from there.
static char env_next()
{
    const uint16_t offset = env_offset++;
    return offset < 0x8000 ? static_cast<char>(env_byte(offset)) : '\0';
}

// The rest of a string, up to and with its NUL.
static void skip_to_end()
{
    while (env_next() != '\0') {
    }
}

int16_t env_number(const char* name, long* number)
{
    env_offset = 0;
    for (char c; (c = env_next()) != '\0';) {
        const char* wanted = name;
        while (*wanted != '\0' && c == *wanted) {
            ++wanted;
            c = env_next();
        }
        if (*wanted == '\0' && c == '=') {
            *number = text_to_long_read(env_next);
            return 1;
        }
        if (c != '\0') {
            skip_to_end();
        }
    }
    return 0;
}

void env_program_path(char* buffer, uint16_t size)
{
    env_offset = 0;
    while (env_next() != '\0') {
        skip_to_end();
    }
    // the count's low byte, then its high byte, then the path
    if (dos_major_version() >= 3 && env_next() != '\0') {
        env_next();
        for (char c; size > 1 && (c = env_next()) != '\0'; --size) {
            *buffer++ = c;
        }
    }
    *buffer = '\0';
}
