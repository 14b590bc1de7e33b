// The dictionary tokens, scanned in batches ahead of the parser.
//
// Lookups of names land anywhere in a large store, and waiting for each in
// turn dominates reading. So the tokens come in batches: once a batch is
// scanned, all of its names are looked up in one pass that asks for the
// memory of later lookups while it does the current one. The parser still
// takes one token at a time, and a name the pass did not find (it may be
// made by an earlier token of the batch) is looked up again when the parser
// gets to it. Each token keeps the line counter and got text that the
// scanner had right after scanning it, so the parser's messages are exactly
// those of a parser reading one token ahead. No memory is taken once the
// batch exists.
#pragma once

#include <array>
#include <cstdint>

#include "sa/dictionary/dict_lexer.h"

struct dict_entry;

class token_lookahead {
 public:
  // Reads `in` to its end; hashes names for a store with exact or
  // case-folded names.
  token_lookahead(text_reader& in, bool fold_case) : lex_(in, fold_case) {}
  token_lookahead(const token_lookahead&) = delete;
  token_lookahead& operator=(const token_lookahead&) = delete;

  // The next token of the parser; end of input stays at the front for ever.
  const scanned_token& front() {
    if (next_ == count_) fill_batch();
    return batch_[next_];
  }
  // For a name at the front: the entry the store had for it when its batch
  // was scanned, or none (then the parser looks it up itself).
  dict_entry* front_entry() const { return found_[next_]; }
  void advance() {
    if (next_ == count_) fill_batch();
    if (batch_[next_].type != dict_token::end) ++next_;
  }

 private:
  static constexpr std::size_t kBatch = 256;

  void fill_batch();

  dict_lexer lex_;
  std::array<scanned_token, kBatch> batch_;
  std::array<dict_entry*, kBatch> found_{};
  std::size_t next_ = 0;
  std::size_t count_ = 0;
};
