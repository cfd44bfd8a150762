#include "rt/console_capture.h"

#include "rt/console.h"

namespace {
std::string bytes;
std::string boxes;
int flush_count;
}  // namespace

namespace console_capture {

void clear()
{
    bytes.clear();
    boxes.clear();
    flush_count = 0;
}

const std::string& output()
{
    return bytes;
}

const std::string& box_bytes()
{
    return boxes;
}

int flushes()
{
    return flush_count;
}

}  // namespace console_capture

void console_write(const char* data, size_t count)
{
    bytes.append(data, count);
}

void console_box(char cp437)
{
    bytes += cp437;
    boxes += cp437;
}

void console_flush()
{
    ++flush_count;
}
