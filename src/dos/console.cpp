// Standard output on DOS: a text stream whose newline goes out as CR LF, all
// other bytes unchanged; written at once to the console, and gathered and
// written in large pieces when redirected.
#include "rt/console.h"
#include "dos/dos.h"
#include "rt/rt.h"

static char pending[512];
static uint16_t pending_count;

// One byte into the buffer, which is written out first when it is full.
static void pend(char c)
{
    if (pending_count == sizeof pending) {
        console_flush();
    }
    pending[pending_count++] = c;
}

void console_write(const char* bytes, size_t count)
{
    for (; count != 0; ++bytes, --count) {
        if (*bytes == '\n') {
            pend('\r');
        }
        pend(*bytes);
    }
    if (dos_stdout_is_console() != 0) {
        console_flush();
    }
}

// code page 437 is the PC's own character set: the byte is the glyph, and goes
// out as any other character does
void console_box(char cp437)
{
    rt_putc(cp437);
}

void console_flush()
{
    if (pending_count != 0) {
        dos_write(1, pending, pending_count);  // what the write returns is not examined
        pending_count = 0;
    }
}
