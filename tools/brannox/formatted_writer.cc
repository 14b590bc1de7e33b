/*
 * Writes text to a stream while counting the 1-based column, wrapping at the right limit and
 * starting each new line at the margin. Every output goes through write or write_run, and the
 * caller then moves column_ itself. put_text and put_char may wrap between any two characters.
 * Names and comments go through begin_unbroken and end_unbroken and move to a new line whole.
 */
#include "tools/brannox/formatted_writer.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "sa/dictionary/name_writer.h"

int display_width(std::string_view text) {
  int w = 0;
  for (char c : text) {
    // A line end, form feed or CR gives -1, so put_text neither moves such text to a new line
    // first nor writes it in one run.
    if (c == '\n' || c == '\f' || c == '\r') return -1;
    if (c == '\b')
      --w;
    else if (c == '\t')
      w = (w + 8) / 8 * 8;
    else
      ++w;
  }
  return w;
}

void formatted_writer::new_line() {
  write('\n');
  column_ = 1;
  indent_to(margin_);
}

void formatted_writer::indent_to(int n) {
  // When the column is past n, the line end comes without margin blanks, and the loop then pads
  // straight to n.
  if (column_ > n) {
    write('\n');
    column_ = 1;
  }
  static constexpr char kBlanks[] =
      "                                                                ";
  while (column_ < n) {
    int run = n - column_;
    if (run > static_cast<int>(sizeof kBlanks - 1)) run = sizeof kBlanks - 1;
    write_run(kBlanks, static_cast<std::size_t>(run));
    column_ += run;
  }
}

// With margin 1 and column 4, (4 - 1) % 8 is 3, so the stop is 4 - 3 + 8 = 9.
void formatted_writer::tab() { indent_to(column_ - ((column_ - margin_) % 8) + 8); }

void formatted_writer::put_char(char c) {
  if (c == '\t') {
    tab();
  } else if (c == '\n' || c == '\r') {
    new_line();
  } else {
    write(c);
    // The wrap follows the character: with limit 81, a character written at column 81 stays on its
    // line.
    if (++column_ > right_limit()) new_line();
  }
}

void formatted_writer::put_text(std::string_view text) {
  int w = display_width(text);
  // Text at least as wide as the writer is not moved first; it wraps character by character.
  if (w > 0 && column_ + w > right_limit() && w < width_) new_line();
  // Plain text that ends inside the line goes out in one run.
  auto plain = [text] {
    for (char c : text) {
      if (c == '\t' || c == '\b') return false;
    }
    return true;
  };
  // Equal width and size rule out line ends, and plain() rules out tabs and backspaces, whose
  // widths can still add up to the size (as in "abcdefg\t"). The limit check means put_char would
  // not have wrapped either.
  if (w == static_cast<int>(text.size()) && column_ + w <= right_limit() && plain()) {
    write_run(text.data(), text.size());
    column_ += w;
    return;
  }
  for (char c : text) put_char(c);
}

void formatted_writer::begin_unbroken(int w) {
  if (w > 0 && column_ + w > right_limit() && column_ > margin_) new_line();
}

void formatted_writer::end_unbroken(int w) {
  column_ += w;
  if (column_ > right_limit()) new_line();
}

void formatted_writer::put_unbroken(std::string_view text) {
  int w = static_cast<int>(text.size());
  begin_unbroken(w);
  write_run(text.data(), text.size());
  end_unbroken(w);
}

void formatted_writer::put_unbroken_name(std::string_view prefix, const char* name,
                                         name_escapes escapes, std::string_view suffix) {
  auto escaped = [&](std::size_t i) {
    if (escapes == name_escapes::dictionary) return needs_backslash(name, i);
    return name[i] == '*' || name[i] == '\\';
  };
  int w = static_cast<int>(prefix.size() + suffix.size());
  for (std::size_t i = 0; name[i]; ++i) w += escaped(i) ? 2 : 1;
  begin_unbroken(w);
  for (char c : prefix) write(c);
  for (std::size_t i = 0; name[i]; ++i) {
    if (escaped(i)) write('\\');
    write(name[i]);
  }
  for (char c : suffix) write(c);
  end_unbroken(w);
}

void formatted_writer::put_name(const char* name) {
  // Most names need no backslash: measured in one pass, written in one run.
  name_measure m = measure_name(name);
  if (m.backslashes == 0) {
    put_plain_name(name, m.size);
    return;
  }
  int w = static_cast<int>(m.size + m.backslashes);
  begin_unbroken(w);
  for (std::size_t i = 0; i < m.size; ++i) {
    if (needs_backslash(name, i)) write('\\');
    write(name[i]);
  }
  end_unbroken(w);
}

void formatted_writer::put_number(std::int16_t value) {
  char digits[8];  // std::to_chars takes no memory: writers may run off the main thread
  put_text(
      {digits, static_cast<std::size_t>(std::to_chars(digits, digits + 8, value).ptr - digits)});
}

void formatted_writer::put_bound(std::int16_t value) {
  char digits[8];
  // An int16 holding -25536 is written as 40000.
  auto bound = static_cast<std::uint16_t>(value);
  put_text(
      {digits, static_cast<std::size_t>(std::to_chars(digits, digits + 8, bound).ptr - digits)});
}

void formatted_writer::set_margin(int n) {
  // With margin 1 and width 80, n = 8 makes the width 73 and the limit stays 81; n = 72 would
  // leave 9 columns and is refused.
  if (n > 0 && width_ - n + margin_ > 10) {
    width_ = width_ - n + margin_;
    margin_ = n;
  }
}

void formatted_writer::set_width(int n) {
  if (n > 10) width_ = n;
}
