/*
 * Compares two texts and, when they differ, finds the first differing byte, counts the newlines
 * before it to get the line number, and shows that line from each text, cut short when it is long.
 */
#include "testing/same_text.h"

#include <algorithm>

namespace {

std::string line_at(const std::string& text, std::size_t at) {
  // Searching back from at-1 finds the newline that starts the line: in "ab\ncd" with at 3, it
  // finds 2 and the line is "cd"; at may equal the size when one text is a prefix of the other.
  std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
  start = start == std::string::npos || at == 0 ? 0 : start + 1;
  std::size_t end = text.find('\n', at);
  std::string line = text.substr(start, (end == std::string::npos ? text.size() : end) - start);
  // Lines over 200 characters are cut and marked "...", so a single megabyte-long line does not
  // flood the failure message.
  return line.size() > 200 ? line.substr(0, 200) + "..." : line;
}

}  // namespace

::testing::AssertionResult same_text(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::size_t line =
      1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  return ::testing::AssertionFailure()
         << "the texts differ first at line " << line << " (byte " << at << "; sizes "
         << expected.size() << " and " << actual.size()
         << ")\n  expected: " << line_at(expected, at) << "\n  actual:   " << line_at(actual, at);
}
