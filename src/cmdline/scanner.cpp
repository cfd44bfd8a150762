#include "cmdline/scanner.h"

#include "rt/rt.h"

// Zero at load, so every scan before args_init finds nothing.
static char scan_letter;
static int16_t scan_cursor;
static char switch_char1;
static char switch_char2;
static char** scan_argv;
static int16_t scan_argc;
static uint8_t walk_started;

// A NUL switch character makes nothing a switch: an empty argument is none.
static bool is_switch(const char* arg)
{
    return arg[0] != '\0' && (arg[0] == switch_char1 || arg[0] == switch_char2);
}

// The one scan routine: a switch search while scan_letter is set, else the
// positional walk; the cursor moves only when something is found.
static const char* scan_args()
{
    const bool searching = scan_letter != '\0';
    for (int16_t i = scan_cursor; i < scan_argc; ++i) {
        const char* arg = scan_argv[i];
        // a switch's letter is arg[1], not NUL when it matches, so its value starts at arg[2]
        if (is_switch(arg) ? searching && arg[1] == scan_letter : !searching) {
            scan_cursor = static_cast<int16_t>(i + 1);
            return searching ? arg + 2 : arg;
        }
    }
    return nullptr;
}

// A switch search from the cursor, its value copied into buffer when there is one.
static const char* scan_switch(char* buffer, size_t size)
{
    if (scan_letter == '\0') {
        buffer = nullptr;  // the NUL letter makes it the positional walk, which copies nothing
    }
    const char* found = scan_args();
    if (buffer != nullptr) {
        text_copy(buffer, size, found != nullptr ? found : "");
    }
    return found;
}

void args_init(int16_t argc, char** argv)
{
    scan_argc = argc;
    scan_argv = argv;
    args_reset();
}

void args_reset()
{
    scan_cursor = 0;
    scan_letter = '\0';
    set_switch_char1('-');
    set_switch_char2('/');
}

void set_switch_char1(char c)
{
    switch_char1 = c;
}

void set_switch_char2(char c)
{
    switch_char2 = c;
}

// Sets the scan up to search the arguments for letter, from the first.
static void start_search(char letter)
{
    scan_cursor = 1;
    scan_letter = letter;
}

int16_t switch_present(char letter)
{
    start_search(letter);
    return scan_args() != nullptr ? 1 : 0;
}

const char* switch_value(char letter, char* buffer, size_t size)
{
    start_search(letter);
    return scan_switch(buffer, size);
}

const char* next_switch_value(char* buffer, size_t size)
{
    return scan_switch(buffer, size);
}

const char* first_arg()
{
    scan_cursor = 1;
    return next_arg();
}

// Kept out of line: first_arg and the driver's walk call it, and each copy
// would set the scan state and call scan_args on its own.
__attribute__((noinline)) const char* next_arg()
{
    scan_letter = '\0';
    return scan_args();
}

const char* first_then_next_arg()
{
    scan_letter = '\0';
    if (walk_started == 0) {
        scan_cursor = 1;
        walk_started = 1;
    }
    return scan_args();
}

char* copy_program_name(char* buffer, size_t size)
{
    text_copy(buffer, size, scan_argc > 0 ? scan_argv[0] : "");
    return buffer;
}

const char* arg_at(int16_t index)
{
    return (index >= 0 && index < scan_argc) ? scan_argv[index] : nullptr;
}

const char* user_arg(int16_t index)
{
    return arg_at(static_cast<int16_t>(index + 1));
}

int16_t arg_count()
{
    return scan_argc;
}

int16_t user_arg_count()
{
    return static_cast<int16_t>(scan_argc - 1);
}
