#include "sa/dictionary/token_lookahead.h"

#include <cstring>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_index.h"

namespace {

// The got texts are a character, "Number" or "Unknown": all fit.
void copy_got(char (&to)[8], const char* from) {
  std::size_t i = 0;
  for (; i + 1 < sizeof to && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

}  // namespace

token_lookahead::token_lookahead(text_reader& in, bool fold_case)
    : lex_(in), fold_case_(fold_case) {}

void token_lookahead::scan_into(lookahead_token& t) {
  t.type = lex_.next();
  t.line = lex_.line();
  t.sets_got = false;
  switch (t.type) {
    case dict_token::name: {
      const std::string& name = lex_.name();  // at most kMaxTokenText long
      t.name_size = static_cast<std::uint16_t>(name.size());
      std::memcpy(t.name, name.c_str(), name.size() + 1);
      t.hash = name_index::hash(t.name, fold_case_);
      break;
    }
    case dict_token::end:
    case dict_token::tbd:
    case dict_token::primitive:
      break;
    default:
      t.number = lex_.number();
      t.sets_got = true;
      copy_got(t.got, lex_.got());
      break;
  }
}

void token_lookahead::fill_window() {
  while (size_ < kWindow && !ended_) {
    lookahead_token& t = at(size_);
    scan_into(t);
    if (t.type == dict_token::end) ended_ = true;
    if (t.type == dict_token::name) prefetch_lookup(t.hash, false);
    ++size_;
  }
}

const lookahead_token& token_lookahead::front() {
  if (size_ == 0) fill_window();
  return at(0);
}

void token_lookahead::advance() {
  if (size_ == 0) fill_window();
  if (at(0).type == dict_token::end) return;
  head_ = (head_ + 1) % kWindow;
  --size_;
  fill_window();
  lookahead_token& middle = at(kWindow / 2);
  if (size_ > kWindow / 2 && middle.type == dict_token::name) prefetch_lookup(middle.hash, true);
}
