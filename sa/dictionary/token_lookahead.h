// The dictionary tokens, scanned in batches ahead of the parser.
//
// Lookups of names land anywhere in a large store, and waiting for each in
// turn would dominate reading: once a batch is scanned, all of its names are
// looked up in one pass that asks for the memory of later lookups while it
// does the current one. The parser still takes one token at a time, and a
// name the pass did not find (it may be made by an earlier token of the
// batch) is looked up again when the parser gets to it. Each token keeps the
// line counter and got text that the scanner had right after scanning it, so
// the parser's messages are exactly those of a parser reading one token
// ahead. The batches are taken when the lookahead is made (std::bad_alloc
// when there is no memory for them).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "sa/dictionary/dict_lexer.h"
#include "sa/dictionary/dict_store.h"

class token_lookahead {
 public:
  // Reads `in` to its end (or until the lookahead goes); hashes names for a
  // store with exact or case-folded names.
  token_lookahead(text_reader& in, bool fold_case);
  token_lookahead(const token_lookahead&) = delete;
  token_lookahead& operator=(const token_lookahead&) = delete;

  // The next token of the parser; end of input stays at the front for ever.
  const scanned_token& front() {
    if (next_ == current_->count) take_batch();
    return current_->tokens[next_];
  }
  // For a name at the front: the entry the store had for it when its batch
  // was taken, or none (then the parser looks it up itself).
  dict_entry* front_entry() const { return current_->found[next_]; }
  void advance() {
    if (next_ == current_->count) take_batch();
    if (current_->tokens[next_].type != dict_token::end) ++next_;
  }

 private:
  static constexpr std::size_t kBatch = 1024;

  // The tokens and their names packed together, so that a batch stays in
  // the nearest cache while it is scanned, hashed, looked up and parsed.
  static constexpr std::size_t kNameBytes = 32768;
  struct batch {
    std::array<scanned_token, kBatch> tokens;
    std::array<dict_entry*, kBatch> found;
    std::size_t count = 0;
    char names[kNameBytes];
  };

  // Scans the next batch into `b`.
  void scan(batch& b);
  // Scans the next batch (into the one the parser did not just read: a
  // token it still holds keeps its name) and looks its names up.
  void take_batch();
  void look_up(batch& b);

  dict_lexer lex_;
  bool fold_case_;
  std::array<lookup_request, kBatch> requests_;
  std::array<std::uint16_t, kBatch> token_of_;
  std::array<dict_entry*, kBatch> found_;
  std::unique_ptr<batch[]> batches_;  // two, taken in turn
  batch* current_;
  std::size_t taken_ = 0;
  std::size_t next_ = 0;
};
