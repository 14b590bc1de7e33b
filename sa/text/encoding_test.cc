/*
 * Tests the conversions both ways, the offsets recorded for characters that have no Latin-1 form,
 * the rejection of malformed UTF-8, and how printable escapes and cuts text.
 */
#include "sa/text/encoding.h"

#include <gtest/gtest.h>

TEST(Encoding, Latin1AndUtf8RoundTrip) {
  std::string latin1 =
      "caf\xE9 \xFC"
      "ber \xA0";
  std::string utf8 = latin1_to_utf8(latin1);
  EXPECT_EQ(utf8,
            "caf\xC3\xA9 \xC3\xBC"
            "ber \xC2\xA0");
  EXPECT_TRUE(is_valid_utf8(utf8));
  std::vector<std::size_t> outside;
  // The round trip is exact because each Latin-1 byte has a UTF-8 form that decodes back to it.
  EXPECT_EQ(utf8_to_latin1(utf8, outside), latin1);
  EXPECT_TRUE(outside.empty());
}

TEST(Encoding, CharactersOutsideLatin1AreMarkedAtTheirOffset) {
  std::vector<std::size_t> outside;
  // "a€b✓": the euro sign and the check mark have no Latin-1 form.
  EXPECT_EQ(utf8_to_latin1("a\xE2\x82\xAC"
                           "b\xE2\x9C\x93",
                           outside),
            "a?b?");
  EXPECT_EQ(outside, (std::vector<std::size_t>{1, 3}));
}

TEST(Encoding, MalformedUtf8IsRecognised) {
  // Overlong forms of "/" in two, three and four bytes are not UTF-8.
  for (const char* bad : {"caf\xE9", "\xC0\xAF", "\xE0\x80\xAF", "\xF0\x80\x80\xAF", "\xED\xA0\x80",
                          "\xF5\x80\x80\x80", "\xE2\x82"}) {
    // Besides the overlong forms, the list holds a lone Latin-1 byte, an encoded surrogate, a lead
    // byte above 0xF4 and a sequence cut short, each caught by a different check in decode.
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  }
  EXPECT_TRUE(is_valid_utf8("plain \xF0\x9F\x98\x80"));
}

TEST(Encoding, PrintableEscapesControlsAndCutsLongTexts) {
  EXPECT_EQ(printable("a\nb\tc\x1B[31m"), "a\\nb\\tc\\x1B[31m");
  EXPECT_EQ(printable("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(printable("\x85"), "\\x85");  // a C1 control in Latin-1
  // With latin1 false, the bytes are kept as they are rather than encoded a second time.
  EXPECT_EQ(printable("caf\xC3\xA9", false), "caf\xC3\xA9");
  std::string long_name(70, 'x');
  EXPECT_EQ(printable(long_name), std::string(60, 'x') + "...");
  // Exactly the limit is not cut: "..." appears only when the text is longer.
  EXPECT_EQ(printable(std::string(60, 'y')), std::string(60, 'y'));
}
