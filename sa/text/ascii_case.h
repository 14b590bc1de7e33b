// Letter case as the kit compares it: A-Z and a-z only, every other byte as
// it is. The dictionary's lookups, its index and BRANNOX's sort must fold
// alike, or lookups and the sort order part ways: they all fold here.
#pragma once

#include <cstdint>
#include <string_view>

constexpr unsigned char to_lower_ascii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

constexpr unsigned char to_upper_ascii(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

// True when `text` is `lower` (written in lower case) but for the letter case.
constexpr bool equals_folded(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (to_lower_ascii(static_cast<unsigned char>(text[i])) !=
        static_cast<unsigned char>(lower[i])) {
      return false;
    }
  }
  return true;
}

// to_lower_ascii on each of the 8 bytes of a word at once.
constexpr std::uint64_t to_lower_ascii_word(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  constexpr std::uint64_t high = 0x8080808080808080ULL;
  std::uint64_t seven = w & ~high;                       // each byte's low 7 bits
  std::uint64_t above_z = seven + ones * (0x7F - 'Z');   // high bit: byte > 'Z'
  std::uint64_t from_a = seven + ones * (0x80 - 'A');    // high bit: byte >= 'A'
  std::uint64_t upper = (from_a ^ above_z) & ~w & high;  // ASCII 'A'..'Z'
  return w | (upper >> 2);                               // 0x80 >> 2 is 0x20
}
