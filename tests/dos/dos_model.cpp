#include "dos/dos_model.h"

#include "dos/dos.h"

namespace {
std::vector<dos_model::Write> recorded;
bool console = true;
uint8_t version = 5;
std::string environment;
uint8_t environment_fill;
}  // namespace

namespace dos_model {

void reset()
{
    recorded.clear();
    console = true;
    version = 5;
    environment.clear();
    environment_fill = 0;
}

const std::vector<Write>& writes()
{
    return recorded;
}

void set_console(bool value)
{
    console = value;
}

void set_version(uint8_t major)
{
    version = major;
}

void set_environment(const std::string& block, uint8_t fill)
{
    environment = block;
    environment_fill = fill;
}

}  // namespace dos_model

void dos_write(uint16_t handle, const char* bytes, uint16_t count)
{
    recorded.push_back({handle, std::string(bytes, count)});
}

int16_t dos_stdout_is_console()
{
    return console ? 1 : 0;
}

uint8_t dos_major_version()
{
    return version;
}

uint8_t env_byte(uint16_t offset)
{
    if (offset < environment.size()) {
        return static_cast<uint8_t>(environment[offset]);
    }
    return environment_fill;
}
