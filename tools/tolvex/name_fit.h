// Splitting a name into lines that fit its shape, measured with the width
// table of Helvetica in diagram units.
#pragma once

#include <cstdint>

// Width of a character in diagram units (0 for control characters).
std::int16_t char_width(unsigned char c);

// The width budget of the first line of `text` for the width `limit`.
// Characters of codes 128-255 are left out.
int fit_width(const char* text, int limit);

// The lines of `text` as the inside of a PostScript array of strings,
// without the outer "[(" and ")]"; parentheses and backslashes escaped.
// Valid until the next call.
const char* name_lines(const char* text, int limit);
