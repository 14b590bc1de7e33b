#include "sa/text/ascii_case.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The word-wide fold must agree with the byte-wise one on every byte in
// every position, or hashed lookups and comparisons would part ways.
TEST(AsciiCase, WordFoldAgreesWithByteFoldEverywhere) {
  for (int position = 0; position < 8; ++position) {
    for (int b = 0; b < 256; ++b) {
      unsigned char bytes[8] = {'A', 'z', 0x80, '@', '[', 0xC1, '`', '{'};
      bytes[position] = static_cast<unsigned char>(b);
      std::uint64_t word;
      std::memcpy(&word, bytes, 8);
      std::uint64_t folded = to_lower_ascii_word(word);
      unsigned char got[8];
      std::memcpy(got, &folded, 8);
      for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(got[i], to_lower_ascii(bytes[i])) << "byte " << b << " at " << position;
      }
    }
  }
}

}  // namespace
