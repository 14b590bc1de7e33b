// The debug level a tool's -d switch sets: one value for the whole process,
// read by the tool itself and by the diagram reader's trace.
#pragma once

#include <cstdint>

extern std::int16_t debug_level;

// Back to the start-of-program value, 0.
void debug_level_reset();
