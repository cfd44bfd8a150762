// Stands in for the platform console: keeps every byte the program writes,
// as the DOS text stream would carry it before line ends are translated.
#pragma once

#include <string>

namespace console_capture {
void clear();
// Every byte written, box characters as their code page 437 bytes.
const std::string& output();
// The bytes that came through the box call, in order.
const std::string& box_bytes();
int flushes();
}  // namespace console_capture
