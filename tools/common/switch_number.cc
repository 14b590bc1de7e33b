/*
 * Parses a signed decimal switch value into 16 bits, wrapping as it goes.
 */
#include "tools/common/switch_number.h"

std::int16_t switch_number(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  std::uint16_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Wraps modulo 65536 at each step, so "70000" gives 4464.
    value = static_cast<std::uint16_t>(value * 10 + (*text - '0'));
  }
  if (negative) value = static_cast<std::uint16_t>(0 - value);
  return static_cast<std::int16_t>(value);
}
