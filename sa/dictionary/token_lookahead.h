// The dictionary tokens, scanned a fixed distance ahead of the parser.
//
// Lookups of names land anywhere in a large store; scanning ahead lets the
// store be told about each name well before the parser looks it up, so the
// memory it needs is on its way in the meantime. Each token keeps the line
// counter and got text that the scanner had right after scanning it, so the
// parser's messages are exactly those of a parser reading one token ahead.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "sa/dictionary/dict_lexer.h"

struct lookahead_token {
  dict_token type = dict_token::end;
  std::string name;          // names and keywords: the normalised text
  std::int16_t number = 0;   // numbers: the value
  std::uint64_t hash = 0;    // names: lookup_hash(name)
  int line = 0;              // the line counter after this token
  bool sets_got = false;     // punctuation and numbers set the got text...
  char got[8] = {};          // ...to this
};

class token_lookahead {
 public:
  explicit token_lookahead(text_reader& in) : lex_(in) {}

  // The next token of the parser; end of input stays at the front for ever.
  const lookahead_token& front();
  void advance();

 private:
  static constexpr std::size_t kDepth = 16;
  void fill();
  lookahead_token& at(std::size_t i) { return ring_[(head_ + i) % kDepth]; }

  dict_lexer lex_;
  std::array<lookahead_token, kDepth> ring_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
};
