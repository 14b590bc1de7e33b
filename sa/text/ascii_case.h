// Letter case as the kit compares it: A-Z and a-z only, every other byte as
// it is. The dictionary's lookups, its index and BRANNOX's sort must fold
// alike, or lookups and the sort order part ways: they all fold here.
#pragma once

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
