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

const char* env_lookup(const char* name)
{
    const auto found = variables.find(name);
    return found == variables.end() ? nullptr : found->second.c_str();
}
