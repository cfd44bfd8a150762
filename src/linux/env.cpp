#include <stdlib.h>

#include "rt/rt.h"

int16_t env_number(const char* name, long* number)
{
    const char* value = getenv(name);
    if (value == nullptr) {
        return 0;
    }
    *number = text_to_long(value);
    return 1;
}
