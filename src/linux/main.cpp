#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include "cmdline/scanner.h"
#include "driver/driver.h"
#include "rt/console.h"

int main(int argc, char** argv)
{
    // a reader that has gone away must not end the run: a write that fails is dropped
    (void)signal(SIGPIPE, SIG_IGN);
    if (argc > ARGS_MAX) {
        // dropping the arguments beyond would change what the run does: do nothing
        (void)dprintf(STDERR_FILENO,
                      "siloset: %d arguments are more than the %d it can take; nothing was done.\n", argc - 1,
                      ARGS_MAX - 1);
        return 2;
    }
    const int status = siloset_main(static_cast<int16_t>(argc), argv);
    console_flush();
    return status;
}
