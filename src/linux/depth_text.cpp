#include "driver/depth_text.h"

// Linux limits one argument to MAX_ARG_STRLEN (32 pages), terminator included
char depth_text[32 * 4096];
const size_t depth_text_size = sizeof depth_text;
