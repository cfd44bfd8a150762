// Stands in for the environment: exact, case-sensitive names.
#pragma once

#include <string>

namespace env_model {
void clear();
void set(const std::string& name, const std::string& value);
}  // namespace env_model
