#include "sa/dictionary/token_lookahead.h"

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_index.h"

token_lookahead::token_lookahead(text_reader& in, bool fold_case)
    : lex_(in), fold_case_(fold_case), batches_(new batch[2]) {
  // The parser starts on an empty batch, so its first token takes one.
  current_ = &batches_[1];
}

void token_lookahead::scan(batch& b) {
  b.count = 0;
  std::size_t used = 0;  // of the name room
  bool more = true;
  while (more && b.count < kBatch && used + dict_lexer::kNameRoom <= kNameBytes) {
    scanned_token& t = b.tokens[b.count++];
    lex_.next(t, b.names + used);
    if (t.type == dict_token::name) used += t.name_size + 1u;
    more = t.type != dict_token::end;
  }
  // Names are hashed once the batch is scanned: a name read back word by
  // word right after it was stored byte by byte would stall on every word.
  for (std::size_t i = 0; i < b.count; ++i) {
    scanned_token& t = b.tokens[i];
    if (t.type == dict_token::name) t.hash = name_index::hash(t.name_text(), fold_case_);
  }
}

void token_lookahead::take_batch() {
  batch& b = batches_[taken_++ % 2];
  scan(b);
  current_ = &b;
  next_ = 0;
  look_up(b);
}

void token_lookahead::look_up(batch& b) {
  std::size_t names = 0;
  for (std::size_t i = 0; i < b.count; ++i) {
    b.found[i] = nullptr;
    const scanned_token& t = b.tokens[i];
    if (t.type != dict_token::name) continue;
    requests_[names] = {t.name, t.hash};
    token_of_[names++] = static_cast<std::uint16_t>(i);
  }
  find_entries(requests_.data(), names, found_.data());
  for (std::size_t i = 0; i < names; ++i) b.found[token_of_[i]] = found_[i];
}
