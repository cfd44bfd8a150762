#include "dos/cmdtail.h"

// One pass over the tail: an argument begins at its first character that is
// no separator, and its terminator takes the place of the blank that ends it.
int16_t split_command_tail(const char* tail, uint16_t length, char* storage, char** args, int16_t max_args)
{
    int16_t count = 0;
    bool in_argument = false;
    bool quoted = false;
    // DOS ends the tail with CR; nothing after it belongs to it
    for (; length != 0 && *tail != '\r'; ++tail, --length) {
        char c = *tail;
        if (!quoted && (c == ' ' || c == '\t')) {
            if (in_argument) {
                *storage++ = '\0';
                in_argument = false;
            }
            continue;
        }
        if (!in_argument) {
            if (count == max_args) {
                return count;
            }
            args[count++] = storage;
            in_argument = true;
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
    if (in_argument) {
        *storage = '\0';
    }
    return count;
}
