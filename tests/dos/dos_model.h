// Stands in for the DOS services of dos/dos.h: records every write to a
// handle, answers the console question as told, and serves a given byte
// string as the environment block.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace dos_model {
struct Write {
    uint16_t handle;
    std::string bytes;
};

void reset();
const std::vector<Write>& writes();
void set_console(bool console);
void set_version(uint8_t major);
// The environment block; offsets past its end read as fill.
void set_environment(const std::string& block, uint8_t fill = 0);
}  // namespace dos_model
