#include "rt/cmdtail.h"

static bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

int16_t split_command_tail(const char* tail, size_t length, char* storage, char** args, int16_t max_args)
{
    for (size_t i = 0; i < length; ++i) {
        if (tail[i] == '\r') {
            length = i;  // DOS ends the tail with CR; nothing after it belongs to it
            break;
        }
    }
    int16_t count = 0;
    size_t i = 0;
    while (count < max_args) {
        while (i < length && is_blank(tail[i])) {
            ++i;
        }
        if (i == length) {
            break;
        }
        args[count++] = storage;
        bool quoted = false;
        while (i < length) {
            const char c = tail[i];
            if (c == '\\' && i + 1 < length && tail[i + 1] == '"') {
                *storage++ = '"';
                i += 2;
            } else if (c == '"') {
                quoted = !quoted;
                ++i;
            } else if (!quoted && is_blank(c)) {
                break;
            } else {
                *storage++ = c;
                ++i;
            }
        }
        // every argument gives back at least the one byte that ended it
        *storage++ = '\0';
    }
    return count;
}
