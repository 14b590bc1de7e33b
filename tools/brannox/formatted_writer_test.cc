#include "tools/brannox/formatted_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// Runs `steps` on a writer over memory and returns what it wrote.
std::string written(const std::function<void(formatted_writer&)>& steps) {
  char* buf = nullptr;
  std::size_t size = 0;
  FILE* f = open_memstream(&buf, &size);
  formatted_writer w(f);
  steps(w);
  std::fclose(f);
  std::string out(buf, size);
  std::free(buf);
  return out;
}

TEST(FormattedWriter, TabStopsCountFromTheMargin) {
  EXPECT_EQ(written([](formatted_writer& w) {
              w.put_text("a =");
              w.tab();
              w.put_char('x');
            }),
            "a =     x");
  EXPECT_EQ(written([](formatted_writer& w) {
              w.put_text("customer address =");
              w.tab();
              w.put_char('x');
            }),
            "customer address =      x");
  EXPECT_EQ(written([](formatted_writer& w) {
              w.set_margin(5);
              w.indent_to(5);
              w.put_text("ab");
              w.tab();
              w.put_char('x');
            }),
            "    ab      x");
}

TEST(FormattedWriter, WrapsTextBeforeTheRightLimitAndCharactersAfterIt) {
  // After 78 characters the column is 79: a text fits while column + width
  // stays within the right limit of 81.
  std::string line(78, 'x');
  EXPECT_EQ(written([&](formatted_writer& w) {
              w.put_text(line);
              w.put_text("ab");
            }),
            line + "ab");
  EXPECT_EQ(written([&](formatted_writer& w) {
              w.put_text(line);
              w.put_text("abc");
            }),
            line + "\nabc");
  // A character written at the limit wraps after itself.
  EXPECT_EQ(written([&](formatted_writer& w) {
              w.put_text(line + "ab");
              w.put_char('c');
            }),
            line + "abc\n");
  // Text as wide as the writer is never moved; it wraps by character.
  EXPECT_EQ(written([](formatted_writer& w) {
              w.set_width(20);
              w.put_text("x");
              w.put_text(std::string(25, 'y'));
            }),
            "x" + std::string(20, 'y') + "\n" + std::string(5, 'y'));
}

TEST(FormattedWriter, NamesAndCommentsAreNeverBroken) {
  EXPECT_EQ(written([](formatted_writer& w) {
              w.set_width(20);
              w.put_text("abc ");
              w.put_name("a very long name that does not fit");
              w.put_text(" x");
            }),
            "abc \na very long name that does not fit\n x");
  // At the margin already: written whole on the same line.
  EXPECT_EQ(written([](formatted_writer& w) {
              w.set_width(12);
              w.put_name("a.b.c.d.e.f.g");
            }),
            "a\\.b\\.c\\.d\\.e\\.f\\.g\n");
  EXPECT_EQ(written([](formatted_writer& w) {
              w.set_width(12);
              w.put_text("ab");
              w.put_unbroken("* a comment line");
            }),
            "ab\n* a comment line\n");
}

TEST(FormattedWriter, MarginAndWidthRules) {
  formatted_writer w(nullptr);
  w.set_margin(8);
  EXPECT_EQ(w.margin(), 8);
  EXPECT_EQ(w.right_limit(), 81);
  w.set_margin(72);  // would leave 9 columns: refused
  EXPECT_EQ(w.margin(), 8);
  w.set_margin(0);
  EXPECT_EQ(w.margin(), 8);
  w.set_width(5);
  EXPECT_EQ(w.width(), 73);
  w.set_width(40);
  EXPECT_EQ(w.right_limit(), 48);
}

TEST(FormattedWriter, DisplayWidth) {
  EXPECT_EQ(display_width("abc"), 3);
  EXPECT_EQ(display_width("a\tb"), 9);
  EXPECT_EQ(display_width("ab\bc"), 2);
  EXPECT_EQ(display_width("a\nb"), -1);
  EXPECT_EQ(display_width("a\fb"), -1);
  EXPECT_EQ(display_width(""), 0);
}

}  // namespace
