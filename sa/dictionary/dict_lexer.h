// Token scanner of the dictionary notation (`next_dict_token`).
//
// One character of push-back, a token text of at most 257 characters, and a
// line counter that counts every line end once however often it is pushed
// back and read again.
#pragma once

#include <cstdint>
#include <string>

#include "sa/text/text_reader.h"

enum class dict_token {
  end,
  name,
  tbd,
  primitive,
  number,
  equals,
  plus,
  dot,
  open_paren,
  close_paren,
  open_bracket,
  close_bracket,
  open_brace,
  close_brace,
  bar,
};

class dict_lexer {
 public:
  static constexpr int kMaxTokenText = 257;

  // Takes room for the longest token up front, so scanning never allocates.
  explicit dict_lexer(text_reader& in);

  // Scans the next token (`next_dict_token`).
  dict_token next();

  // The normalised text of the last name.
  const std::string& name() const { return name_; }
  // The value of the last number as a 16-bit signed value (longer digit
  // strings wrap around).
  std::int16_t number() const { return number_; }
  // Line ends consumed so far; the first line is line 0.
  int line() const { return line_; }

  // The last punctuation or number token read, for syntax error messages.
  const char* got() const { return got_; }

 private:
  int read_char();
  void push_back(int c);
  dict_token scan_name(int first);
  void skip_comment();

  text_reader& in_;
  int current_ = -1;
  int previous_ = -1;
  int pushed_ = -1;
  bool has_pushed_ = false;
  int line_ = 0;
  std::string name_;
  std::string raw_;  // the name as scanned, before normalisation
  std::int16_t number_ = 0;
  const char* got_ = "Unknown";
  char punctuation_[2] = {0, 0};
};
