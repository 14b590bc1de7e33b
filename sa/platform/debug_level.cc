/*
 * The process-wide debug level starts at 0, and debug_level_reset puts it back to 0.
 */
#include "sa/platform/debug_level.h"

std::int16_t debug_level = 0;

void debug_level_reset() { debug_level = 0; }
