// Standard output on DOS: a text stream whose newline goes out as CR LF, all
// other bytes unchanged; written at once to the console, and gathered and
// written in large pieces when redirected.
#include "rt/console.h"
#include "dos/dos.h"

static char pending[512];
static uint16_t pending_count;

void console_write(const char* bytes, size_t count)
{
    bool line_end_begun = false;  // a newline's CR is in, its LF not yet
    while (count != 0) {
        char c = *bytes;
        if (c == '\n' && !line_end_begun) {
            c = '\r';
            line_end_begun = true;
        } else {
            line_end_begun = false;
            ++bytes;
            --count;
        }
        if (pending_count == sizeof pending) {
            console_flush();
        }
        pending[pending_count++] = c;
    }
    if (dos_stdout_is_console() != 0) {
        console_flush();
    }
}

// code page 437 is the PC's own character set: the byte is the glyph
void console_box(char cp437)
{
    console_write(&cp437, 1);
}

void console_flush()
{
    if (pending_count != 0) {
        dos_write(1, pending, pending_count);  // what the write returns is not examined
        pending_count = 0;
    }
}
