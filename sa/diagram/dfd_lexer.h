// Tokenizer of diagram files (`next_dfd_token`).
//
// Lines of at most 256 characters; a line-type letter only in the first
// column; the first comma of a line other than B and R starts a name. The
// lexer keeps the reader's line count, comma count, got name and name prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sa/diagram/dfdutils.h"
#include "sa/text/text_reader.h"

struct dfd_problem;

// The characters that end a name in a diagram file (a comma starts the next
// field, an asterisk a comment) unless a backslash stands before them.
constexpr bool ends_dfd_name(char c) { return c == ',' || c == '*'; }

enum class dfd_token {
  end_of_input,
  end_of_line,
  line_type,  // B C D E F P R S T in the first column
  comma,
  name,
  number,
  type_letter,  // B E P R S elsewhere
};

class dfd_lexer {
 public:
  static constexpr int kLineMax = 256;

  explicit dfd_lexer(text_reader& in) : in_(in) {}

  dfd_token next();

  // Where the lexer's own problem messages are also kept, with their line.
  void keep_problems(std::vector<dfd_problem>* problems) { problems_ = problems; }

  int line_count() const { return line_count_; }
  const char* got() const { return got_; }
  void set_got(const char* got) { got_ = got; }
  const char* name_prefix() const { return name_prefix_; }
  void name_accepted() { name_prefix_ = ""; }

  // The last name token's text (at most 63 characters).
  const char* name() const { return name_; }
  // The last number token's value, kept as 16 bits.
  std::int16_t number() const { return number_; }
  // The letter of the last line-type or type-letter token.
  char letter() const { return letter_; }

 private:
  void read_line();
  bool line_used_up() const { return line_[pos_] == '\0'; }
  dfd_token end_line_and_read_next();
  dfd_token scan_name();
  dfd_token lexical_error();

  text_reader& in_;
  char line_[kLineMax + 1] = {};
  int pos_ = 0;
  bool end_of_file_ = false;
  int line_count_ = 0;
  int comma_count_ = 0;
  const char* got_ = "End of line";
  const char* name_prefix_ = "un";
  char name_[kDfdNameSize] = {};
  std::int16_t number_ = 0;
  char letter_ = 0;
  std::vector<dfd_problem>* problems_ = nullptr;
};
