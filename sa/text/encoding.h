// The kit's two encodings. Diagram files, the dictionary and minispecs are
// ISO 8859-1 (what TOLVEX's prologue draws); the model text, HTML, SVG, JSON,
// SARIF and messages are UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Latin-1 bytes as UTF-8.
std::string latin1_to_utf8(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// Well-formed UTF-8 as Latin-1. A character above U+00FF becomes '?' and its
// offset in the result is added to `outside`.
std::string utf8_to_latin1(std::string_view text, std::vector<std::size_t>& outside);

// The rule the model text follows, for any text the sakit commands read as
// the analyst's: valid UTF-8 that holds a character beyond ASCII is UTF-8
// and comes back as Latin-1 (a leading byte order mark dropped); anything
// else is Latin-1 already and comes back as it is.
std::string as_latin1_text(std::string_view text);

// The same decision for a whole file, read in pieces from where `in` stands
// to its end (the caller rewinds): true when it is UTF-8 holding a character
// beyond ASCII. `read_error` is the errno of a failed read, else 0.
bool file_is_utf8_beyond_ascii(std::FILE* in, int& read_error);

// A text for a message: control characters shown as \n, \t or \xHH, the rest
// as it is (`latin1`: Latin-1 turned into UTF-8; otherwise the bytes kept, as
// for file names), and cut to `limit` characters with "..." when longer, so a
// hostile name neither steers the terminal nor floods it.
std::string printable(std::string_view text, bool latin1 = true, std::size_t limit = 60);
