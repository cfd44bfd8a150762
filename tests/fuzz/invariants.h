// What every run must do, checked from its command line, environment and BIOS
// words alone: with its own tables of the program's texts and of the writes
// each port may see, so that it shares no code with the program it judges.
#pragma once

#include <string>

#include "fuzz/harness.h"

// Empty when the run kept every invariant, else what it broke, in one line.
std::string check_run(const FuzzCase& fuzz_case, const RunRecord& record);
