// Decimal numbers as the kit's 16-bit formats read them: digits accumulate in
// 16 bits, so a longer number wraps around as it did on a 16-bit machine.
#pragma once

#include <cstdint>

constexpr bool is_decimal_digit(int c) { return c >= '0' && c <= '9'; }

// `value` with one more decimal digit, wrapped to 16 bits.
constexpr std::uint16_t add_decimal_digit(std::uint16_t value, int digit) {
  return static_cast<std::uint16_t>(value * 10 + (digit - '0'));
}

// The digits from `text` on, up to the first other character, wrapped to 16
// bits; `end` (when given) receives the first other character.
constexpr std::uint16_t read_decimal16(const char* text, const char** end = nullptr) {
  std::uint16_t value = 0;
  for (; is_decimal_digit(*text); ++text) value = add_decimal_digit(value, *text);
  if (end) *end = text;
  return value;
}

// A number written in a command-line switch, read as the DOS tools read it:
// leading blanks and tabs skipped, an optional sign, digits up to the first
// other character, no digits give 0; kept as 16 bits.
constexpr std::int16_t switch_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  std::uint16_t value = read_decimal16(text);
  if (negative) value = static_cast<std::uint16_t>(0 - value);
  return static_cast<std::int16_t>(value);
}
