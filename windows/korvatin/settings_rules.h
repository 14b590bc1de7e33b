// The rules of the graphics import filter's settings in ZEL.INI: the keys,
// their defaults, the values accepted on writing and the messages for the
// values refused. No window code: OK and Apply both use these, and the rules
// are tested on their own.
#pragma once

namespace zel {

constexpr const char* kProfile = "ZEL.INI";
constexpr const char* kSection = "Graphics Filter";
constexpr const char* kFontSizeKey = "FontSize";
constexpr const char* kFontNameKey = "FontName";
constexpr const char* kWidthKey = "milliWidth";
constexpr int kDefaultFontSize = 9;
constexpr const char* kDefaultFontName = "Helv";
constexpr int kDefaultWidth = 5500;
constexpr const char* kErrorTitle = "ZEL Graphics Configuration Error";

// The message for a font size that may not be written, or nullptr when it
// may: 4 to 36, 0, or -48 to -5. `is_number` is false when the edit did not
// hold a number.
const char* font_size_problem(bool is_number, int value);
// The same for the width: 2000 to 15000.
const char* width_problem(bool is_number, int value);
// The same for the font name: any non-empty text.
const char* font_name_problem(const char* name);

// The messages when writing a key to the profile fails.
constexpr const char* kFontSizeNotSet = "Couldn't set FontSize item in ZEL.INI";
constexpr const char* kFontNameNotSet = "Couldn't set FontName item in ZEL.INI";
constexpr const char* kWidthNotSet = "Couldn't set milliWidth item in ZEL.INI";

// True when a message of `text_length` characters, a blank and a name of
// `name_length` characters fit, with the terminating NUL, into a buffer of
// `buffer_size` bytes.
constexpr bool message_with_name_fits(int text_length, int name_length, int buffer_size) {
  return text_length + 1 + name_length + 1 <= buffer_size;
}

// The LOGFONT height for a font size: -(size * 5) / 3, truncating.
int font_height(int size);
// The point size the font dialog reports (in tenths), rounded half up.
int rounded_points(int tenths);

}  // namespace zel
