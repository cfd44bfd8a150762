#include "driver/depth_text.h"

// a DOS command tail holds at most 127 characters, so 150 always holds the text
char depth_text[150];
const size_t depth_text_size = sizeof depth_text;
