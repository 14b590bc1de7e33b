/*
 * Implements the setting checks and conversions from settings_rules.h: each check returns a
 * message to show for a refused value, or nullptr when the value may be written.
 */
#include "settings_rules.h"

namespace zel {

const char* font_size_problem(bool is_number, int value) {
  if (!is_number) return "Bad size value (integer 4..36)";
  bool accepted = (value >= 4 && value <= 36) || value == 0 || (value >= -48 && value <= -5);
  return accepted ? nullptr : "FontSize value out of range (4..36)";
}

const char* width_problem(bool is_number, int value) {
  if (!is_number) return "Bad milliWidth value (integer 2000..15000)";
  return value >= 2000 && value <= 15000 ? nullptr : "Width value out of range (2000..15000)";
}

const char* font_name_problem(const char* name) {
  return name == nullptr || name[0] == '\0' ? "Font name seems incorrect; ignoring." : nullptr;
}

// Negation happens before the truncating division, so size 9 gives -45 / 3 = -15 and size 10 gives
// -50 / 3 = -16.
int font_height(int size) { return -(size * 5) / 3; }

int rounded_points(int tenths) { return (tenths + 5) / 10; }

}  // namespace zel
