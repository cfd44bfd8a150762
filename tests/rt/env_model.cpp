#include "rt/env_model.h"

#include <map>

#include "rt/rt.h"

namespace {
std::map<std::string, std::string> variables;
}  // namespace

namespace env_model {

void clear()
{
    variables.clear();
}

void set(const std::string& name, const std::string& value)
{
    variables[name] = value;
}

}  // namespace env_model

int16_t env_number(const char* name, long* number)
{
    const auto found = variables.find(name);
    if (found == variables.end()) {
        return 0;
    }
    *number = text_to_long(found->second.c_str());
    return 1;
}
