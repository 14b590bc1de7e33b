// Writer of bounded-width lines: keeps the column, a left margin that new lines
// start at, and a right limit (margin + width) that makes text wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

class formatted_writer {
 public:
  explicit formatted_writer(FILE* out) : out_(out) {}
  void set_output(FILE* out) { out_ = out; }

  int column() const { return column_; }
  int margin() const { return margin_; }
  int width() const { return width_; }
  int right_limit() const { return margin_ + width_; }

  // Line end, column 1, then blanks up to the margin.
  void new_line();
  // To column n, on a new line if already past it.
  void indent_to(int n);
  // To the next tab stop; stops are every 8 columns from the margin.
  void tab();
  // Tab, line end and CR act as above; other characters are written and wrap
  // once the column passes the right limit.
  void put_char(char c);
  // Starts a new line first when the text would pass the right limit and is
  // narrower than the width; then puts each character.
  void put_text(std::string_view text);
  // A name with the escape set applied. A name is never broken: if it does
  // not fit and the column is past the margin it starts a new line, and it is
  // written whole, past the right limit if it must.
  void put_name(const char* name);
  // put_text for text of printable characters only (no tab, backspace or
  // line end), such as the notation's own signs.
  void put_plain(std::string_view text) {
    int w = static_cast<int>(text.size());
    if (column_ + w > right_limit()) {
      put_text(text);
      return;
    }
    write_run(text.data(), text.size());
    column_ += w;
  }
  // put_name for a name of `size` bytes known to need no backslash.
  void put_plain_name(const char* name, std::size_t size) {
    int w = static_cast<int>(size);
    begin_unbroken(w);
    write_run(name, size);
    end_unbroken(w);
  }
  // Text written whole like a name (a comment must not be broken either).
  void put_unbroken(std::string_view text);
  // Which characters of a name get a backslash: those of the escape set (and
  // a leading digit), or, inside a comment, "*" and "\".
  enum class name_escapes { dictionary, comment };
  // `prefix`, the name with its escapes and `suffix`, written whole like a
  // name (a comment line must not be broken, or its end would be read as
  // notation). Takes no memory.
  void put_unbroken_name(std::string_view prefix, const char* name, name_escapes escapes,
                         std::string_view suffix = {});
  void put_number(std::int16_t value);
  // An iteration bound: its 16 bits read without sign (0 to 65535). The
  // reader keeps the low 16 bits of a number, so this reads back as the same
  // bound, where a negative number would not read at all.
  void put_bound(std::int16_t value);

  // Moves the margin and keeps the right limit, when at least 11 columns
  // remain; otherwise nothing changes.
  void set_margin(int n);
  // Changes the width (and so the right limit) when n > 10.
  void set_width(int n);

 private:
  void write(char c) { putc_unlocked(c, out_); }
  void write_run(const char* text, std::size_t size) { fwrite_unlocked(text, 1, size, out_); }
  // Around text of width w that must stay on one line: a new line first when
  // it does not fit and the column is past the margin; the wrap after it.
  void begin_unbroken(int w);
  void end_unbroken(int w);

  FILE* out_;
  int column_ = 1;
  int margin_ = 1;
  int width_ = 80;
};

// Display width of a text: +1 per character, -1 per backspace, a tab to the
// next multiple of 8; -1 when it holds a line end, form feed or CR.
int display_width(std::string_view text);
