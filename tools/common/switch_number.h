// A number written in a command-line switch, read as the DOS tools read it:
// leading blanks and tabs skipped, an optional sign, digits up to the first
// other character, no digits give 0; kept as 16 bits.
#pragma once

#include <cstdint>

std::int16_t switch_number(const char* text);
