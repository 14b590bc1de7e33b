#include "sa/dictionary/dict_lexer.h"

#include "sa/dictionary/name_form.h"
#include "sa/text/decimal16.h"

namespace {

struct terminator_table {
  bool ends[256] = {};
  constexpr terminator_table() {
    for (unsigned char c : {'\n', '\f', '(', ')', '+', '.', '=', '[', ']', '{', '|', '}'})
      ends[c] = true;
  }
};
constexpr terminator_table kTerminators;

bool ends_name(int c) { return c >= 0 && kTerminators.ends[c]; }

}  // namespace

dict_lexer::dict_lexer(text_reader& in) : in_(in) {
  name_.reserve(kMaxTokenText);
  raw_.reserve(kMaxTokenText);
}

int dict_lexer::read_char() {
  int c;
  if (has_pushed_) {
    c = pushed_;
    has_pushed_ = false;
  } else {
    c = in_.get();
  }
  previous_ = current_;
  current_ = c;
  if (c == '\n') ++line_;
  return c;
}

void dict_lexer::push_back(int c) {
  if (c == -1) return;
  pushed_ = c;
  has_pushed_ = true;
  if (c == '\n') --line_;
}

void dict_lexer::skip_comment() {
  for (;;) {
    int c = read_char();
    if (c == -1 || c == '*' || c == '\n') return;
    if (c == '\\' && read_char() == -1) return;
  }
}

dict_token dict_lexer::next() {
  for (;;) {
    int c = read_char();
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
        continue;
      case '*':
        skip_comment();
        continue;
      case -1:
        return dict_token::end;
      case '=':
      case '+':
      case '.':
      case '(':
      case ')':
      case '[':
      case ']':
      case '{':
      case '}':
      case '|': {
        punctuation_[0] = static_cast<char>(c);
        got_ = punctuation_;
        switch (c) {
          case '=':
            return dict_token::equals;
          case '+':
            return dict_token::plus;
          case '.':
            return dict_token::dot;
          case '(':
            return dict_token::open_paren;
          case ')':
            return dict_token::close_paren;
          case '[':
            return dict_token::open_bracket;
          case ']':
            return dict_token::close_bracket;
          case '{':
            return dict_token::open_brace;
          case '}':
            return dict_token::close_brace;
          default:
            return dict_token::bar;
        }
      }
      default:
        break;
    }
    if (c >= '0' && c <= '9') {
      got_ = "Number";
      // The value is that of the first 257 digits, kept as 16 bits.
      std::uint16_t value = 0;
      int held = 0;
      for (; c >= '0' && c <= '9'; c = read_char()) {
        if (held++ < kMaxTokenText) value = add_decimal_digit(value, c);
      }
      push_back(c);
      number_ = static_cast<std::int16_t>(value);
      return dict_token::number;
    }
    return scan_name(c);
  }
}

dict_token dict_lexer::scan_name(int c) {
  std::string& raw = raw_;
  raw.clear();
  auto keep = [&raw](int ch) {
    if (static_cast<int>(raw.size()) < kMaxTokenText) raw += static_cast<char>(ch);
  };
  if (c == '\\') {
    c = read_char();
    if (c == -1) return dict_token::end;
  }
  keep(c);
  for (;;) {
    c = read_char();
    if (c == -1) return dict_token::end;  // the partial name is dropped
    if (c == '\\') {
      c = read_char();
      if (c == -1) return dict_token::end;
      keep(c);
    } else if (c == ' ') {
      if (previous_ != ' ') keep(' ');
    } else if (c == '\t') {
      if (previous_ != ' ') keep(' ');
    } else if (ends_name(c)) {
      push_back(c);
      break;
    } else {
      keep(c);
    }
  }
  normalise_name(raw, name_);
  if (equals_folded(name_, "tbd")) return dict_token::tbd;
  if (equals_folded(name_, "primitive")) return dict_token::primitive;
  return dict_token::name;
}
