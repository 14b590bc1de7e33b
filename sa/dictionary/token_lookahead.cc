#include "sa/dictionary/token_lookahead.h"

#include <cstring>

#include "sa/dictionary/dict_store.h"

const lookahead_token& token_lookahead::front() {
  if (size_ == 0) fill();
  return at(0);
}

void token_lookahead::advance() {
  if (size_ == 0) fill();
  if (at(0).type == dict_token::end) return;
  head_ = (head_ + 1) % kDepth;
  --size_;
  fill();
  lookahead_token& middle = at(kDepth / 2);
  if (size_ > kDepth / 2 && middle.type == dict_token::name) prefetch_lookup(middle.hash, true);
}

void token_lookahead::fill() {
  while (size_ < kDepth && !ended_) {
    lookahead_token& t = at(size_);
    t.type = lex_.next();
    t.line = lex_.line();
    t.sets_got = false;
    switch (t.type) {
      case dict_token::end:
        ended_ = true;
        break;
      case dict_token::name:
        t.name = lex_.name();
        t.hash = lookup_hash(t.name.c_str());
        prefetch_lookup(t.hash, false);
        break;
      case dict_token::tbd:
      case dict_token::primitive:
        break;
      default:
        t.number = lex_.number();
        t.sets_got = true;
        std::strncpy(t.got, lex_.got(), sizeof t.got - 1);
        break;
    }
    ++size_;
  }
}
