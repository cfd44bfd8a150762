// Storage for the depth switch's text, defined by each platform's build so
// that the longest argument its command line can carry always fits.
#pragma once

#include <stddef.h>

extern char depth_text[];
extern const size_t depth_text_size;
