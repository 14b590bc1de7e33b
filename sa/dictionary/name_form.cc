#include "sa/dictionary/name_form.h"

#include "sa/dictionary/dict_store.h"

namespace {

bool is_name_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void normalise_name(std::string_view raw, std::string& out) {
  out.clear();
  bool pending_blank = false;
  for (char ch : raw) {
    if (is_name_white(static_cast<unsigned char>(ch))) {
      pending_blank = !out.empty();
      continue;
    }
    if (pending_blank) out += ' ';
    pending_blank = false;
    out += ch;
  }
}

std::string dictionary_form(std::string_view raw) {
  std::string out;
  normalise_name(raw, out);
  return out;
}

name_standing dictionary_standing(std::string_view name, std::string& form) {
  form.clear();
  if (name.empty()) return name_standing::no_name;
  if (is_composite_name(name)) return name_standing::composite;
  normalise_name(name, form);
  if (form.empty()) return name_standing::no_name;
  if (is_keyword_name(form)) return name_standing::keyword;
  return find_entry(form.c_str()) ? name_standing::present : name_standing::missing;
}
