// Token scanner of the dictionary notation (`next_dict_token`).
//
// A name keeps at most 257 characters as scanned, and a line counter counts
// every line end once, also the one that ends a name or number and is read
// again as the start of the next token. The scanner works through the text
// reader's runs in place and takes no memory of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

constexpr int kMaxDictTokenText = 257;

// One scanned token with what the parser needs of it later. A name's text
// lies in room the caller gave the scanner.
struct scanned_token {
  dict_token type = dict_token::end;
  bool sets_got = false;  // punctuation and numbers set the got text...
  char got[8] = {};       // ...to this ("Number" or the character)
  std::uint16_t name_size = 0;
  std::int16_t number = 0;  // numbers: the value (longer digit strings wrap)
  int line = 0;             // line ends consumed once the token was scanned
  std::uint64_t hash = 0;   // names: the store's lookup hash, if the reader sets it
  char* name = nullptr;     // names: the normalised text, NUL-terminated

  std::string_view name_text() const { return {name, name_size}; }
};

class dict_lexer {
 public:
  explicit dict_lexer(text_reader& in) : in_(in) {}

  // Room a name needs: its text and the terminating NUL.
  static constexpr std::size_t kNameRoom = kMaxDictTokenText + 1;

  // Scans the next token into `t`; a name goes to `name_room`, which has
  // kNameRoom bytes.
  void next(scanned_token& t, char* name_room);

 private:
  // The next character, or -1 at the end of the text.
  int read_char() {
    if (at_ == end_ && !next_run()) return -1;
    int c = static_cast<unsigned char>(*at_++);
    if (c == '\n') ++line_;
    return c;
  }
  // Gives back the character just read (never the end of the text).
  void unread() {
    --at_;
    if (*at_ == '\n') --line_;
  }
  bool next_run();
  dict_token scan_name(int first, scanned_token& t, char* name_room);
  void skip_comment();

  text_reader& in_;
  const char* at_ = nullptr;
  const char* end_ = nullptr;
  int line_ = 0;
};
