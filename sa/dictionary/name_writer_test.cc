/*
 * Checks escaped_name against fixed cases and that each escaped name reads back unchanged through
 * the dictionary reader.
 */
#include "sa/dictionary/name_writer.h"

#include <gtest/gtest.h>

#include "testing/dictionary_support.h"

namespace {

// Only a leading digit is escaped, and bytes outside the set pass through.
TEST(NameWriter, EscapesTheSetAndALeadingDigit) {
  const struct {
    const char* name;
    const char* written;
  } cases[] = {
      {"plain name", "plain name"}, {"a.b", "a\\.b"},
      {"x = (y)", "x \\= \\(y\\)"}, {"[a|b]{c}+*\\", "\\[a\\|b\\]\\{c\\}\\+\\*\\\\"},
      {"del\x7f", "del\\\x7f"},     {"2nd notice", "\\2nd notice"},
      {"notice 2", "notice 2"},     {"caf\xe9", "caf\xe9"},
  };
  for (const auto& c : cases) EXPECT_EQ(escaped_name(c.name), c.written) << c.name;
}

TEST(NameWriter, EveryEscapedNameReadsBackAsItself) {
  const char* names[] = {"a.b", "x = (y)", "[a|b]{c}+*\\", "2nd notice", "0", "del\x7f", "tab*"};
  for (const char* name : names) {
    // Each name is defined as PRIMITIVE; no message and the same name in the dump prove the round
    // trip.
    dictionary_read r = read_dictionary_text(escaped_name(name) + " = PRIMITIVE.\n");
    EXPECT_EQ(r.messages, "") << name;
    EXPECT_EQ(r.dump, std::string(name) + ": PRIMITIVE\n") << name;
  }
}

}  // namespace
