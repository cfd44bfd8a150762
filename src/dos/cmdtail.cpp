#include "dos/cmdtail.h"

// Each argument in two steps: the separators before it skipped, then its
// characters copied up to the blank that ends it, whose place its terminator takes.
int16_t split_command_tail(const char* tail, uint16_t length, char* storage, char** args, int16_t max_args)
{
    int16_t count = 0;
    bool quoted = false;  // false wherever an argument begins
    for (;;) {
        while (length != 0 && (*tail == ' ' || *tail == '\t')) {
            ++tail;
            --length;
        }
        // DOS ends the tail with CR; nothing after it belongs to it
        if (length == 0 || *tail == '\r' || count == max_args) {
            return count;
        }
        args[count++] = storage;
        for (; length != 0 && *tail != '\r'; ++tail, --length) {
            char c = *tail;
            if (!quoted && (c == ' ' || c == '\t')) {
                break;
            }
            if (c == '\\' && length > 1 && tail[1] == '"') {
                c = '"';
                ++tail;
                --length;
            } else if (c == '"') {
                quoted = !quoted;
                continue;
            }
            *storage++ = c;
        }
        *storage++ = '\0';
    }
}
