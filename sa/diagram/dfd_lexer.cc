#include "sa/diagram/dfd_lexer.h"

#include <cstdio>

#include "sa/diagram/dfd_reader.h"
#include "sa/platform/streams.h"
#include "sa/text/decimal16.h"

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// A line ends at a line feed or at the end of the file. A last line without
// a line feed is read as if it had one, so its objects are not lost; the end
// of the file is met by the next read, which gives an empty line.
void dfd_lexer::read_line() {
  int n = 0;
  int c;
  bool any = false;
  while ((c = in_.get()) != -1 && c != '\n') {
    any = true;
    if (n < kLineMax) line_[n++] = static_cast<char>(c);
  }
  line_[n] = '\0';
  pos_ = 0;
  ++line_count_;
  if (c == -1 && !any) end_of_file_ = true;
}

dfd_token dfd_lexer::end_line_and_read_next() {
  read_line();
  comma_count_ = 0;
  got_ = "End of line";
  name_prefix_ = "un";
  return dfd_token::end_of_line;
}

dfd_token dfd_lexer::lexical_error() {
  std::fprintf(diag_err(), "Syntax error near line %d: offending text |%s", line_count_,
               line_ + pos_);
  std::fputs("|\n", diag_err());
  if (problems_) {
    dfd_problem p;
    p.line = line_count_;
    p.text = "Syntax error near line " + std::to_string(line_count_) + ": offending text |" +
             std::string(line_ + pos_) + "|";
    problems_->push_back(std::move(p));
  }
  return end_line_and_read_next();
}

dfd_token dfd_lexer::next() {
  if (end_of_file_) return dfd_token::end_of_input;
  while (is_white(line_[pos_])) ++pos_;
  if (line_used_up()) return end_line_and_read_next();

  char c = line_[pos_];
  if (pos_ == 0) {
    switch (c) {
      case 'B':
      case 'R':
        comma_count_ = 1;
        [[fallthrough]];
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'P':
      case 'S':
      case 'T':
        ++pos_;
        letter_ = c;
        got_ = "Type token";
        return dfd_token::line_type;
      default:
        break;
    }
  }
  if (c == '*') {
    // The rest of the line is a comment; the next line is read by the next
    // call, so an error found here names this line.
    while (line_[pos_]) ++pos_;
    return dfd_token::end_of_line;
  }
  if (is_digit(c) || ((c == '+' || c == '-') && is_digit(line_[pos_ + 1]))) {
    std::uint16_t value = 0;
    bool negative = c == '-';
    if (c == '+' || c == '-') ++pos_;
    const char* end;
    value = read_decimal16(line_ + pos_, &end);
    pos_ = static_cast<decltype(pos_)>(end - line_);
    if (negative) value = static_cast<std::uint16_t>(0 - value);
    number_ = static_cast<std::int16_t>(value);
    got_ = "Number";
    return dfd_token::number;
  }
  if (c == ',') {
    ++pos_;
    if (comma_count_++ != 0) {
      got_ = "Comma";
      return dfd_token::comma;
    }
    return scan_name();
  }
  if (c == 'B' || c == 'E' || c == 'P' || c == 'R' || c == 'S') {
    ++pos_;
    letter_ = c;
    got_ = "Type token";
    return dfd_token::type_letter;
  }
  got_ = "Unknown";
  return lexical_error();
}

dfd_token dfd_lexer::scan_name() {
  while (is_white(line_[pos_])) ++pos_;
  int n = 0;
  for (;;) {
    char c = line_[pos_];
    if (c == '\0' || ends_dfd_name(c)) break;
    if (c == '\\' && ends_dfd_name(line_[pos_ + 1])) c = line_[++pos_];
    if (n < kDfdNameSize - 1) name_[n++] = c;
    ++pos_;
  }
  name_[n] = '\0';
  got_ = "Object name";
  return dfd_token::name;
}
