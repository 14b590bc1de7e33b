#include "sa/platform/debug_level.h"

std::int16_t debug_level = 0;
