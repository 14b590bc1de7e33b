#include "sa/dictionary/token_lookahead.h"

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_index.h"

token_lookahead::token_lookahead(text_reader& in, bool fold_case)
    : lex_(in), fold_case_(fold_case), batch_(new batch) {}

void token_lookahead::take_batch() {
  batch& b = *batch_;
  b.count = 0;
  next_ = 0;
  std::size_t used = 0;  // of the name room
  while (b.count < kBatch && used + dict_lexer::kNameRoom <= kNameBytes) {
    scanned_token& t = b.tokens[b.count++];
    lex_.next(t, b.names + used);
    if (t.type == dict_token::name) used += t.name_size + 1u;
    if (t.type == dict_token::end) break;
  }
  // Names are hashed once the batch is scanned: a name read back word by
  // word right after it was stored byte by byte would stall on every word.
  std::array<lookup_request, kBatch> requests;
  std::array<std::uint16_t, kBatch> token_of;
  std::size_t names = 0;
  for (std::size_t i = 0; i < b.count; ++i) {
    b.found[i] = nullptr;
    scanned_token& t = b.tokens[i];
    if (t.type != dict_token::name) continue;
    t.hash = name_index::hash(t.name_text(), fold_case_);
    requests[names] = {t.name, t.hash};
    token_of[names++] = static_cast<std::uint16_t>(i);
  }
  std::array<dict_entry*, kBatch> entries;
  find_entries(requests.data(), names, entries.data());
  for (std::size_t i = 0; i < names; ++i) b.found[token_of[i]] = entries[i];
}
