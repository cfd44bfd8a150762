#include "rt/cmdtail.h"

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

int16_t split_command_tail(const char* tail, size_t length, char* storage, char** args, int16_t max_args)
{
    const char* end = tail;
    // DOS ends the tail with CR; nothing after it belongs to it
    while (end < tail + length && *end != '\r') {
        ++end;
    }
    int16_t count = 0;
    while (count < max_args) {
        while (tail < end && is_blank(*tail)) {
            ++tail;
        }
        if (tail == end) {
            break;
        }
        args[count++] = storage;
        bool quoted = false;
        for (; tail < end; ++tail) {
            if (*tail == '\\' && tail + 1 < end && tail[1] == '"') {
                ++tail;
            } else if (*tail == '"') {
                quoted = !quoted;
                continue;
            } else if (!quoted && is_blank(*tail)) {
                break;
            }
            *storage++ = *tail;
        }
        // every argument gives back at least the one byte that ended it
        *storage++ = '\0';
    }
    return count;
}
