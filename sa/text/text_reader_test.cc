#include "sa/text/text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string read_all(text_reader& r) {
  std::string out;
  for (int c = r.get(); c != -1; c = r.get()) out += static_cast<char>(c);
  return out;
}

TEST(TextReader, ReadsTextModeLineEndsAndEndOfText) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"plain", "a\nb\n", "a\nb\n"},
      {"crlf is one line end", "a\r\nb\r\n", "a\nb\n"},
      {"lone cr stays", "a\rb\r", "a\rb\r"},
      {"cr cr lf", "a\r\r\n", "a\r\n"},
      {"ctrl-z ends the text",
       std::string("a\nb\x1a"
                   "c\n",
                   6),
       "a\nb"},
      {"nul bytes pass", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"high bytes pass", "\xe9\xff", "\xe9\xff"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    text_reader r(c.in);
    EXPECT_EQ(read_all(r), c.out) << c.name;
    EXPECT_EQ(r.get(), -1) << c.name << ": stays at the end";
  }
}

TEST(TextReader, JoinsCrLfAcrossBufferBoundaries) {
  std::string text(65535, 'x');
  text +=
      "\r\nend\x1a"
      "after";
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  text_reader r(f);
  std::string got = read_all(r);
  std::fclose(f);
  EXPECT_EQ(got, std::string(65535, 'x') + "\nend");
}

}  // namespace
