// The command driver: the program's entry function and its per-port action.
#pragma once

#include <stdint.h>

enum ActionMode : uint8_t {
    MODE_ENABLE = 0,  // FIFOs on with the run's depth (the default)
    MODE_OFF = 1,     // FIFOs off
    MODE_STATUS = 2,  // report only; the probe re-arms FIFOs that were on
};

constexpr int16_t DEFAULT_DEPTH = 8;

// The run's action, set before the port walk and read by process_port.
extern ActionMode action_mode;

// Finds, probes and switches one port, prints its line; 1 when its FIFOs are on.
int16_t process_port(int16_t port, int16_t depth);

// The program: argument count (the name included) and vector in, exit status
// (0 or 1) out. The platform's entry refuses a count the scanner cannot hold.
int siloset_main(int16_t argc, char** argv);
