/*
 * Tests the diagram-number helpers of sautil.h: the level alphabet, the error codes for numbers
 * and file names, conversion between dotted numbers, base names and file names, the shared result
 * store, and moving from a current number. The last test depends on its order of calls, since
 * parent_dfd_number, child_dfd_number and current_process_number all read the one number that
 * set_current_dfd_number stores, and sautil_reset at its end clears it again.
 */
#include "sa/numbers/sautil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const char* result) { return result ? result : "<none>"; }

TEST(DiagramNumbers, LevelAlphabet) {
  EXPECT_EQ(level_char(-1), '-');
  EXPECT_EQ(level_char(0), '0');
  EXPECT_EQ(level_char(10), 'A');
  EXPECT_EQ(level_char(35), 'Z');
  EXPECT_EQ(level_char(36), '!');
  EXPECT_EQ(level_char(50), '~');
  EXPECT_EQ(level_char(51), -2);
  EXPECT_EQ(level_char(-2), -2);
  // A character's index in this alphabet is its level value: 10 is 'A', 36 is '!', 50 is '~'.
  // Values outside -1 to 50, and characters outside the alphabet and '-', give -2.
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()@^_`'{}~";
  for (int v = 0; v < 51; ++v) EXPECT_EQ(level_value(alphabet[v]), v);
  EXPECT_EQ(level_value('-'), -1);
  EXPECT_EQ(level_value('a'), -2);
  EXPECT_EQ(level_value('.'), -2);
}

// In these cases 0 is valid, 1 is a ninth level, 2 a character that is not a digit, 3 a level
// above 50, 4 an empty number or a trailing dot, and 5 a bad start or an empty level.
TEST(DiagramNumbers, CheckNumber) {
  // clang-format off
  const struct {
    const char* number;
    int code;
  } cases[] = {
      {"-1", 0},  {"-", 5},     {"-2", 5},   {"-1.1", 5}, {"-01", 5},
      {"0", 0},   {"0.50", 0},  {"0.51", 3}, {"0..1", 5}, {"0.", 4},
      {"1a", 2},  {".1", 5},    {"", 4},     {"00.012", 0},
      {"0.1.2.3.4.5.6.7", 0},   {"0.1.2.3.4.5.6.7.8", 1}, {"0.1.2.3.4.5.6.7.51", 3},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(check_dfd_number(c.number), c.code) << c.number;
}

// Only the extension is matched without regard to case ("ABC.dfd" gives 0). A lowercase letter or
// a space gives 2, nine level characters give 1, a wrong or missing extension gives 6, and '-'
// followed by more gives 7.
TEST(DiagramNumbers, CheckFileName) {
  // clang-format off
  const struct {
    const char* name;
    int code;
  } cases[] = {
      {"0.DFD", 0},  {"ABC.dfd", 0}, {"abc.DFD", 2}, {"-.DFD", 0},     {"-0.DFD", 7},
      {"012345678.DFD", 1}, {"0.DF", 6}, {"0.DFDX", 6}, {"0", 6},       {".DFD", 0},
      {"0~.DFD", 0}, {"0 .DFD", 2},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(check_dfd_file_name(c.name), c.code) << c.name;
}

TEST(DiagramNumbers, ConvertsBothWays) {
  // clang-format off
  const struct {
    const char* number;
    const char* base;
    const char* back;
  } cases[] = {
      {"0", "0", "0"},           {"0.3.12", "03C", "0.3.12"}, {"0.10.11", "0AB", "0.10.11"},
      {"-1", "-", "-1"},         {"0.50", "0~", "0.50"},      {"00.012", "0C", "0.12"},
      {"0.1.2.3.4.5.6.7", "01234567", "0.1.2.3.4.5.6.7"},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The base name has one character per level, so "0.3.12" gives '0', '3', 'C', that is "03C".
    // Converting back gives the plain dotted form, so "00.012" returns as "0.12".
    EXPECT_EQ(text(dfd_base_name(c.number)), c.base) << c.number;
    std::string file = text(dfd_file_name(c.number));
    EXPECT_EQ(file, std::string(c.base) + ".DFD");
    EXPECT_EQ(text(file_name_to_dfd_number(file.c_str())), c.back) << file;
  }
  // Level 51 has no character, so there is no base name. An empty base name converts to "", and
  // '-' inside a name reads as level -1.
  EXPECT_EQ(text(dfd_base_name("0.51")), "<none>");
  EXPECT_EQ(text(file_name_to_dfd_number("x.DFD")), "<none>");
  EXPECT_EQ(text(file_name_to_dfd_number(".DFD")), "");
  EXPECT_EQ(text(file_name_to_dfd_number("0-.DFD")), "0.-1");
}

// dfd_file_name and dfd_base_name return pointers into one store, so each call overwrites the
// previous result.
TEST(DiagramNumbers, ResultStorageIsSharedAsDocumented) {
  const char* file = dfd_file_name("0.3");
  EXPECT_STREQ(file, "03.DFD");
  dfd_base_name("0.4");
  EXPECT_STREQ(file, "04");  // the same store, overwritten
  EXPECT_STREQ(strip_extension("0AB.DFD"), "0AB");
  const char* store = dfd_file_name("0.1");
  EXPECT_EQ(strip_extension(store), store);  // cut in place
  EXPECT_STREQ(store, "01");
  EXPECT_STREQ(strip_extension("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLM");
}

TEST(DiagramNumbers, ParentChildAndProcessOfTheCurrentNumber) {
  // With an empty current number there is no parent and no child, and the process number is 0.
  set_current_dfd_number("");
  EXPECT_EQ(text(parent_dfd_number()), "<none>");
  EXPECT_EQ(text(child_dfd_number(3)), "<none>");
  EXPECT_EQ(current_process_number(), 0);

  set_current_dfd_number("0");
  EXPECT_EQ(text(child_dfd_number(3)), "0.3");
  EXPECT_EQ(text(parent_dfd_number()), "-1");
  set_current_dfd_number("-1");
  // The context diagram -1 has only one child, 0, whatever process number is asked for, and it has
  // no parent.
  EXPECT_EQ(text(child_dfd_number(3)), "0");
  EXPECT_EQ(text(child_dfd_number(99)), "0");
  EXPECT_EQ(text(parent_dfd_number()), "<none>");
  set_current_dfd_number("0.3");
  EXPECT_EQ(text(parent_dfd_number()), "0");
  EXPECT_EQ(text(child_dfd_number(0)), "<none>");
  EXPECT_EQ(text(child_dfd_number(51)), "<none>");
  set_current_dfd_number("3");
  EXPECT_EQ(text(parent_dfd_number()), "<none>");
  set_current_dfd_number("0.1.2.3.4.5.6.7");
  EXPECT_EQ(text(child_dfd_number(1)), "<none>");
  set_current_dfd_number("0.3.12");
  EXPECT_EQ(current_process_number(), 12);
  // Leading zeros make numbers longer than any this module writes.
  std::string zeros(40, '0');
  set_current_dfd_number(zeros.c_str());
  // Leading zeros are kept as they were written: the child of 40 zeros is those zeros plus ".50".
  EXPECT_EQ(text(child_dfd_number(50)), zeros + ".50");
  set_current_dfd_number(("0." + zeros + "7").c_str());
  EXPECT_EQ(text(parent_dfd_number()), "0");
  EXPECT_EQ(current_process_number(), 7);
  set_current_dfd_number(std::string(300, '0').c_str());
  EXPECT_EQ(text(parent_dfd_number()), "<none>");
  // The input the number fuzzer found (fuzz/corpus/dfd_numbers/leading-zeros-overran-the-stores).
  set_current_dfd_number("035.11.34.35.19.34.37");
  // The parent drops the last level, and the child adds ".50" to the whole number, for a number of
  // seven levels.
  EXPECT_EQ(text(parent_dfd_number()), "035.11.34.35.19.34");
  EXPECT_EQ(text(child_dfd_number(50)), "035.11.34.35.19.34.37.50");
  EXPECT_EQ(current_process_number(), 37);
  sautil_reset();
  EXPECT_EQ(text(parent_dfd_number()), "<none>");
}

}  // namespace
