/*
 * Folds white space in names as the dictionary reader does, in one pass that the string forms
 * wrap, and places a name against the store.
 */
#include "sa/dictionary/name_form.h"

#include "sa/dictionary/dict_store.h"

namespace {

bool is_name_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void normalise_name(std::string_view raw, std::string& out) {
  out.assign(raw);
  out.resize(normalise_name_in_place(out.data(), out.size()));
}

// Writes behind the read position (out never exceeds i); a blank is owed only after output has
// begun and paid only before a later character, so "  a \t b " becomes "a b", size 3.
std::size_t normalise_name_in_place(char* text, std::size_t size) {
  std::size_t out = 0;
  bool pending_blank = false;
  for (std::size_t i = 0; i < size; ++i) {
    char ch = text[i];
    if (is_name_white(static_cast<unsigned char>(ch))) {
      pending_blank = out != 0;
      continue;
    }
    if (pending_blank) text[out++] = ' ';
    pending_blank = false;
    text[out++] = ch;
  }
  return out;
}

std::string dictionary_form(std::string_view raw) {
  std::string out;
  normalise_name(raw, out);
  return out;
}

// Composites are caught on the raw name; a name of only white space folds to empty and counts as
// no name.
name_standing dictionary_standing(std::string_view name, std::string& form) {
  form.clear();
  if (name.empty()) return name_standing::no_name;
  if (is_composite_name(name)) return name_standing::composite;
  normalise_name(name, form);
  if (form.empty()) return name_standing::no_name;
  if (is_keyword_name(form)) return name_standing::keyword;
  return find_entry(form.c_str()) ? name_standing::present : name_standing::missing;
}
