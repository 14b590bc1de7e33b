/*
 * Checks that get and next_run give the same text-mode result, for strings and for files: CR LF
 * joined, lone CRs kept, NUL and high bytes passed, Ctrl-Z ending the text, and the reader staying
 * at the end once there.
 */
#include "sa/text/text_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The text character by character, or run by run as bulk readers take it:
// both ways must give the same text.
std::string read_all(text_reader& r, bool by_runs = false) {
  std::string out;
  if (by_runs) {
    for (std::string_view run = r.next_run(); !run.empty(); run = r.next_run()) out += run;
    return out;
  }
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
    for (bool by_runs : {false, true}) {
      text_reader r(c.in);
      EXPECT_EQ(read_all(r, by_runs), c.out) << c.name << (by_runs ? " (runs)" : "");
      // After the end, both calls keep reporting the end rather than reading on.
      EXPECT_EQ(r.get(), -1) << c.name << ": stays at the end";
      EXPECT_TRUE(r.next_run().empty()) << c.name;
    }
  }
}

TEST(TextReader, JoinsCrLfAcrossBufferBoundaries) {
  // 65535 bytes fill all but one byte of the 65536-byte buffer, so the CR is the buffer's last
  // byte and its LF arrives only with the next refill.
  std::string text(65535, 'x');
  text +=
      "\r\nend\r\r\n\x1a"
      "after";
  for (bool by_runs : {false, true}) {
    // A temporary file drives the FILE path, so refill runs in the middle of the text.
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    text_reader r(f);
    std::string got = read_all(r, by_runs);
    std::fclose(f);
    // The CR LF is joined across the refill, "end\r\r\n" becomes "end\r\n", and nothing after
    // Ctrl-Z is delivered.
    EXPECT_EQ(got, std::string(65535, 'x') + "\nend\r\n") << by_runs;
  }
}

}  // namespace
