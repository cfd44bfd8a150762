// libFuzzer entry: every input is one whole run of the program on the register
// model, and a run that breaks an invariant stops the fuzzer with its record.
// The same file builds both fuzzers: Linux arguments, or a DOS command tail.
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string violation = fuzz_one(data, size, SILOSET_FUZZ_COMMAND_LINE);
    if (!violation.empty()) {
        std::fprintf(stderr, "SILOSET invariant broken: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
