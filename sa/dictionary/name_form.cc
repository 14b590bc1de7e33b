#include "sa/dictionary/name_form.h"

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

bool equals_folded(std::string_view text, std::string_view keyword) {
  if (text.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + ('a' - 'A'));
    if (c != static_cast<unsigned char>(keyword[i])) return false;
  }
  return true;
}
