#include <stdlib.h>

#include "rt/rt.h"

const char* env_lookup(const char* name)
{
    return getenv(name);
}
