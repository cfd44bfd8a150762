// Stands in for the platform console: keeps every byte the program writes,
// as the DOS text stream would carry it before line ends are translated.
#pragma once

#include <string>

namespace console_capture {
void clear();
const std::string& output();
int flushes();
}  // namespace console_capture
