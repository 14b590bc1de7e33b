// The dictionary tokens, scanned a few ahead of the parser.
//
// The parser sees a window of the next tokens. Lookups of names land anywhere
// in a large store, so each name is announced to the store while it is still
// in the window, and the memory its lookup needs is on its way when the
// parser gets there. Each token keeps the line counter and got text that the
// scanner had right after scanning it, so the parser's messages are exactly
// those of a parser reading one token ahead. Everything runs on the caller's
// thread, and no memory is taken once the window exists.
#pragma once

#include <array>
#include <cstdint>

#include "sa/dictionary/dict_lexer.h"

struct lookahead_token {
  dict_token type = dict_token::end;
  char name[dict_lexer::kMaxTokenText + 1] = {};  // names: the normalised text
  std::uint16_t name_size = 0;
  std::int16_t number = 0;  // numbers: the value
  std::uint64_t hash = 0;   // names: the store's lookup hash
  int line = 0;             // the line counter after this token
  bool sets_got = false;    // punctuation and numbers set the got text...
  char got[8] = {};         // ...to this
};

class token_lookahead {
 public:
  // Reads `in` to its end; hashes names for a store with exact or
  // case-folded names. The lexer takes its buffers here (std::bad_alloc
  // when there is no memory for them).
  token_lookahead(text_reader& in, bool fold_case);
  token_lookahead(const token_lookahead&) = delete;
  token_lookahead& operator=(const token_lookahead&) = delete;

  // The next token of the parser; end of input stays at the front for ever.
  const lookahead_token& front();
  void advance();

 private:
  static constexpr std::size_t kWindow = 16;

  void fill_window();
  lookahead_token& at(std::size_t i) { return window_[(head_ + i) % kWindow]; }
  void scan_into(lookahead_token& t);

  dict_lexer lex_;
  bool fold_case_;
  std::array<lookahead_token, kWindow> window_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;  // end of input is in the window
};
