// Standard output on Linux: the program's DOS text stream with a newline as
// LF and the code page 437 box bytes as their UTF-8 glyphs.
#include <unistd.h>

#include "rt/console.h"

static char pending[4096];
static size_t pending_count;

static void emit(const char* bytes, size_t count)
{
    if (pending_count + count > sizeof pending) {
        console_flush();
    }
    for (size_t i = 0; i < count; ++i) {
        pending[pending_count++] = bytes[i];
    }
}

// UTF-8 of U+2554, U+2557, U+255A, U+255D, U+2550, U+2551, else null.
static const char* box_glyph(unsigned char byte)
{
    switch (byte) {
    case 0xC9:
        return "\xE2\x95\x94";  // ╔
    case 0xBB:
        return "\xE2\x95\x97";  // ╗
    case 0xC8:
        return "\xE2\x95\x9A";  // ╚
    case 0xBC:
        return "\xE2\x95\x9D";  // ╝
    case 0xCD:
        return "\xE2\x95\x90";  // ═
    case 0xBA:
        return "\xE2\x95\x91";  // ║
    default:
        return nullptr;
    }
}

void console_write(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const char* glyph = box_glyph(static_cast<unsigned char>(bytes[i]));
        if (glyph != nullptr) {
            emit(glyph, 3);
        } else {
            emit(bytes + i, 1);
        }
    }
}

void console_flush()
{
    size_t done = 0;
    while (done < pending_count) {
        const ssize_t written = write(STDOUT_FILENO, pending + done, pending_count - done);
        if (written <= 0) {
            break;  // what a write returns is not examined further
        }
        done += static_cast<size_t>(written);
    }
    pending_count = 0;
}
