// ARGS: SILOSET.COM's own DOS start-up with this in place of the program:
// prints the argument vector it builds, argument 0 (the program's path) first,
// one "n [text]" a line, and ends with exit status 3 to show that the status
// comes through, or 4 when the vector lacks its closing null pointer.
#include "driver/driver.h"
#include "rt/rt.h"

int siloset_main(int16_t argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        rt_printf("%d [%s]\n", i, argv[i]);
    }
    return argv[argc] == nullptr ? 3 : 4;
}
