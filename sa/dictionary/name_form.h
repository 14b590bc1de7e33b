// The form a name takes in the dictionary.
//
// The reader folds white space in names, so a name from elsewhere (a diagram)
// is looked up and written in the folded form: only then does it read back as
// the same name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "sa/text/ascii_case.h"

// Leading white space (blank, tab, line end, vertical tab, form feed, CR)
// removed, each run of it inside made one blank, a trailing blank removed.
// `out` is reused: with room for the text it takes no allocation.
void normalise_name(std::string_view raw, std::string& out);

// The same in place over text[0, size) (the result is never longer); the
// new size.
std::size_t normalise_name_in_place(char* text, std::size_t size);

// The same, as a new string.
std::string dictionary_form(std::string_view raw);

// True for a composite name (one holding any of "{}[]|+()"): it stands for
// several dictionary names and is never looked up or added as one.
inline bool is_composite_name(std::string_view name) {
  return name.find_first_of("{}[]|+()") != std::string_view::npos;
}

// True when a name in dictionary form is read as a keyword (TBD or
// PRIMITIVE in any letter case), so it can never be an entry's name.
inline bool is_keyword_name(std::string_view form) {
  return equals_folded(form, "tbd") || equals_folded(form, "primitive");
}

// Where a flow or store name stands against the dictionary, looked up as
// FLOWADD, FLOWCHK and sakit check all look it up: in the form the reader
// gives it (left in `form`), composites and keywords never.
enum class name_standing { no_name, composite, keyword, present, missing };
name_standing dictionary_standing(std::string_view name, std::string& form);
