/*
 * Checks the settings rules against fixed inputs: range and not-a-number messages for font size
 * and width, the empty font name, the fit test for a message plus name, and the height and point
 * conversions.
 */
#include "settings_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps a null result to "accepted" so refusals and acceptances compare as strings in one table.
std::string text(const char* message) { return message ? message : "accepted"; }

// Zero and both bounds pass; -5 and -48 pass while -4 and -49 fail, so negatives have their own
// limits.
TEST(FilterSettings, FontSizeRange) {
  // clang-format off
  const struct {
    int value;
    const char* result;
  } cases[] = {
      {0, "accepted"},   {4, "accepted"},   {9, "accepted"},   {36, "accepted"},
      {-5, "accepted"},  {-48, "accepted"}, {1, "FontSize value out of range (4..36)"},
      {3, "FontSize value out of range (4..36)"},  {37, "FontSize value out of range (4..36)"},
      {-1, "FontSize value out of range (4..36)"}, {-4, "FontSize value out of range (4..36)"},
      {-49, "FontSize value out of range (4..36)"},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(text(zel::font_size_problem(true, c.value)), c.result) << c.value;
  EXPECT_EQ(text(zel::font_size_problem(false, 9)), "Bad size value (integer 4..36)");
}

TEST(FilterSettings, WidthRangeAndFontName) {
  // Unlike font size, zero is refused here; both bounds are inclusive.
  for (int ok : {2000, 5500, 15000}) EXPECT_EQ(zel::width_problem(true, ok), nullptr) << ok;
  for (int bad : {1999, 15001, 0, -2000}) {
    EXPECT_EQ(text(zel::width_problem(true, bad)), "Width value out of range (2000..15000)") << bad;
  }
  EXPECT_EQ(text(zel::width_problem(false, 0)), "Bad milliWidth value (integer 2000..15000)");
  EXPECT_EQ(text(zel::font_name_problem("")), "Font name seems incorrect; ignoring.");
  EXPECT_EQ(zel::font_name_problem("Helv"), nullptr);
}

// The message, a blank, the name and the NUL must all fit.
TEST(FilterSettings, MessageWithNameCountsTheTerminatingNul) {
  EXPECT_TRUE(zel::message_with_name_fits(100, 98, 200));   // 100 + 1 + 98 + NUL = 200
  EXPECT_FALSE(zel::message_with_name_fits(100, 99, 200));  // 201 bytes
  // An empty name still costs the blank: 199 + 1 + 0 + NUL is 201.
  EXPECT_FALSE(zel::message_with_name_fits(199, 0, 200));
  EXPECT_TRUE(zel::message_with_name_fits(0, 0, 2));
}

TEST(FilterSettings, FontHeightAndRoundedPoints) {
  EXPECT_EQ(zel::font_height(9), -15);
  EXPECT_EQ(zel::font_height(10), -16);
  EXPECT_EQ(zel::font_height(-5), 8);
  // 105 goes up to 11 and 104 down to 10.
  EXPECT_EQ(zel::rounded_points(105), 11);
  EXPECT_EQ(zel::rounded_points(104), 10);
  EXPECT_EQ(zel::rounded_points(120), 12);
}

}  // namespace
