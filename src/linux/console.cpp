// Standard output on Linux: the program's text stream with a newline as LF,
// every byte passed unchanged but the banner's box, which is drawn in UTF-8.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "rt/console.h"

static char pending[4096];
static size_t pending_count;

void console_write(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (pending_count == sizeof pending) {
            console_flush();
        }
        pending[pending_count++] = bytes[i];
    }
}

// UTF-8 of U+2554, U+2557, U+255A, U+255D, U+2550, U+2551 for code page 437's
// double-line box; any other byte is written as it is.
void console_box(char cp437)
{
    switch (static_cast<unsigned char>(cp437)) {
    case 0xC9:
        console_write("\xE2\x95\x94", 3);  // ╔
        break;
    case 0xBB:
        console_write("\xE2\x95\x97", 3);  // ╗
        break;
    case 0xC8:
        console_write("\xE2\x95\x9A", 3);  // ╚
        break;
    case 0xBC:
        console_write("\xE2\x95\x9D", 3);  // ╝
        break;
    case 0xCD:
        console_write("\xE2\x95\x90", 3);  // ═
        break;
    case 0xBA:
        console_write("\xE2\x95\x91", 3);  // ║
        break;
    default:
        console_write(&cp437, 1);
    }
}

void console_flush()
{
    size_t done = 0;
    while (done < pending_count) {
        const ssize_t written = write(STDOUT_FILENO, pending + done, pending_count - done);
        if (written >= 0) {
            done += static_cast<size_t>(written);  // a terminal may take part of it
            continue;
        }
        if (errno != EAGAIN) {
            break;  // a write that fails is dropped: what a write returns is not examined further
        }
        // an output that does not block has no room yet: wait for it, as a blocking write would
        pollfd room{STDOUT_FILENO, POLLOUT, 0};
        (void)ppoll(&room, 1, nullptr, nullptr);
    }
    pending_count = 0;
}
