// Splitting a name into lines that fit its shape, measured with the width
// table of Helvetica in diagram units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Width of a character in diagram units (0 for control characters); a
// Latin-1 letter is as wide as its base letter.
std::int16_t char_width(unsigned char c);

// The width budget of the first line of `text` for the width `limit`.
// Control characters of codes 128-159 are left out.
int fit_width(const char* text, int limit);

// The lines TOLVEX splits `text` into for the width `limit`, as plain text
// (control characters of codes 128-159 left out).
std::vector<std::string> split_name(const char* text, int limit);
// The width of a text in diagram units, by the width table.
int text_width(const std::string& text);
// True when every line of a split name ends between words: at a blank or a
// character that is no letter, or before a blank.
bool splits_between_words(const std::vector<std::string>& lines);
// The width of the widest of a split name's lines.
int widest_line(const std::vector<std::string>& lines);

// The widths TOLVEX splits names for: a process's name by its radius, an
// external's or store's by its (half) width, a flow's by a fixed width.
inline int process_name_limit(int radius) { return static_cast<std::int16_t>(radius * 3) / 2; }
inline int box_name_limit(int half_width) { return static_cast<std::int16_t>(half_width * 9) / 5; }
constexpr int kFlowNameLimit = 2500;
// The distance between two lines of a name, as the prologue sets them.
constexpr int kNameLeading = 200;

// The lines of `text` as the inside of a PostScript array of strings,
// without the outer "[(" and ")]"; parentheses and backslashes escaped.
// Valid until the next call.
const char* name_lines(const char* text, int limit);
