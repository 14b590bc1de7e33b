/*
 * Converts dotted diagram numbers to and from 8.3 file names that write each level as one
 * character of a 51-character alphabet. It also checks both forms and derives parent and child
 * numbers from a current number the host sets. Each text result is written into a fixed module
 * buffer and returned from there, so a later call that writes the same buffer replaces it.
 * dfd_file_name appends to what dfd_base_name left there. Each conversion checks its input first
 * and gives null on failure.
 */
#include "sa/numbers/sautil.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "sa/platform/file_exists.h"
#include "sa/text/ascii_case.h"
#include "sa/text/decimal16.h"

namespace {

// A level's value is its index here, so 12 is "C" and "0.3.12" becomes 03C.
const char kLevelAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#$%&()@^_`'{}~";
constexpr int kLevels = 51;
constexpr int kMaxLevels = 8;
constexpr char kContextMark = '-';

// The module's result storage.
char base_name_store[14];  // 8 level characters, '*' and ".DFD"
char number_store[25];     // eight levels of "-1." or "50.", and a NUL
// Room for eight level characters, ".MS", one process character and the NUL.
char minispec_store[13];
// A host may give a number with leading zeros ("000.1"), so these hold more
// than the 23 characters of the longest number this module writes.
char current_number[256];
char parent_store[256];
// Room for a 255-character current number, a dot, two digits and the NUL.
char child_store[260];

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::int16_t level_char(std::int16_t level) {
  if (level == -1) return kContextMark;
  if (level < 0 || level >= kLevels) return -2;
  return kLevelAlphabet[level];
}

std::int16_t level_value(int c) {
  if (c == kContextMark) return -1;
  for (int i = 0; i < kLevels; ++i) {
    if (static_cast<unsigned char>(kLevelAlphabet[i]) == c) return static_cast<std::int16_t>(i);
  }
  return -2;
}

std::int16_t check_dfd_number(const char* number) {
  // Only exactly "-1" is the context diagram; "-2" fails at the "-" with 5.
  if (std::strcmp(number, "-1") == 0) return 0;
  bool digit_expected = true;
  int levels = 1;
  int value = 0;
  for (const char* p = number; *p; ++p) {
    if (digit_expected) {
      if (!is_digit(*p)) return 5;
      value = *p - '0';
      digit_expected = false;
    } else if (is_digit(*p)) {
      // Leading zeros pass ("000" is level 0); "0.51" stops with 3 at 51, before the rest is read.
      value = value * 10 + (*p - '0');
      if (value > 50) return 3;
    } else if (*p == '.') {
      ++levels;
      digit_expected = true;
    } else {
      return 2;
    }
  }
  // An empty number also ends here with 4, as does "0.".
  if (digit_expected) return 4;
  // Levels are only counted to the end, so a bad character in a nine-level number gives 2, not 1.
  if (levels > kMaxLevels) return 1;
  return 0;
}

std::int16_t check_dfd_file_name(const char* file_name) {
  const char* dot = std::strchr(file_name, '.');
  if (dot == nullptr || std::strlen(dot) != 4) return 6;
  for (int i = 0; i < 4; ++i) {
    if (to_upper_ascii(static_cast<unsigned char>(dot[i])) != ".DFD"[i]) return 6;
  }
  std::size_t base = static_cast<std::size_t>(dot - file_name);
  if (base > kMaxLevels) return 1;
  // The context mark may only stand alone: "-1.DFD" gives 7.
  if (base > 1 && file_name[0] == kContextMark) return 7;
  for (std::size_t i = 0; i < base; ++i) {
    if (level_value(static_cast<unsigned char>(file_name[i])) == -2) return 2;
  }
  return 0;
}

const char* dfd_base_name(const char* number) {
  if (check_dfd_number(number) != 0) return nullptr;
  std::memset(base_name_store, 0, sizeof base_name_store);
  if (number[0] == kContextMark) {
    base_name_store[0] = kContextMark;
    return base_name_store;
  }
  int n = 0;
  for (const char* p = number; *p;) {
    int value = 0;
    for (; is_digit(*p); ++p) value = value * 10 + (*p - '0');
    base_name_store[n++] = static_cast<char>(level_char(static_cast<std::int16_t>(value)));
    if (*p == '.') ++p;
  }
  return base_name_store;
}

const char* dfd_file_name(const char* number) {
  if (dfd_base_name(number) == nullptr) return nullptr;
  std::strcat(base_name_store, ".DFD");
  return base_name_store;
}

const char* strip_extension(const char* file_name) {
  char copy[sizeof base_name_store];
  // The argument may be this very store, as in strip_extension(dfd_file_name(n)), so it is copied
  // first, cut to 13 characters.
  std::snprintf(copy, sizeof copy, "%s", file_name);  // the store may be the argument
  if (char* dot = std::strchr(copy, '.')) *dot = '\0';
  std::memcpy(base_name_store, copy, sizeof copy);
  return base_name_store;
}

const char* file_name_to_dfd_number(const char* file_name) {
  if (check_dfd_file_name(file_name) != 0) return nullptr;
  number_store[0] = '\0';
  std::size_t n = 0;
  for (const char* p = file_name; *p != '.'; ++p) {
    // Each character becomes its value plus a dot: "03C" gives "0.3.12." and "-" gives "-1."; the
    // last dot is cut below.
    n += static_cast<std::size_t>(std::snprintf(number_store + n, sizeof number_store - n, "%d.",
                                                level_value(static_cast<unsigned char>(*p))));
  }
  if (n > 0) number_store[n - 1] = '\0';
  return number_store;
}

const char* minispec_file_name(const char* number, std::int16_t process) {
  if (check_dfd_number(number) != 0 || number[0] == kContextMark) return nullptr;
  std::int16_t c = level_char(process);
  // A process of -1 would give the context mark, so negatives are refused; above 50, level_char
  // gives -2.
  if (process < 0 || c < 0) return nullptr;
  std::snprintf(minispec_store, sizeof minispec_store, "%s.MS%c", dfd_base_name(number),
                static_cast<char>(c));
  return file_exists(minispec_store) ? minispec_store : nullptr;
}

void sautil_reset() {
  for (char* store :
       {base_name_store, number_store, minispec_store, current_number, parent_store, child_store}) {
    store[0] = '\0';
  }
}

void set_current_dfd_number(const char* number) {
  // A number too long to keep is no valid number: keep none.
  if (number == nullptr || std::strlen(number) >= sizeof current_number) number = "";
  std::strcpy(current_number, number);
}

const char* parent_dfd_number() {
  if (check_dfd_number(current_number) != 0) return nullptr;
  // The parent of 0 is the context diagram, which has no parent itself; otherwise the last level
  // is cut, so "0.3.12" gives "0.3".
  if (std::strcmp(current_number, "0") == 0) return std::strcpy(parent_store, "-1");
  if (std::strcmp(current_number, "-1") == 0) return nullptr;
  std::strcpy(parent_store, current_number);
  char* dot = std::strrchr(parent_store, '.');
  if (dot == nullptr) return nullptr;
  *dot = '\0';
  return parent_store;
}

const char* child_dfd_number(std::int16_t process) {
  if (check_dfd_number(current_number) != 0) return nullptr;
  if (std::strcmp(current_number, "-1") == 0) return std::strcpy(child_store, "0");
  if (process < 1 || process > 50) return nullptr;
  char candidate[sizeof child_store];
  std::snprintf(candidate, sizeof candidate, "%s.%d", current_number, process);
  // This check refuses a ninth level, so a child of an eight-level number is null.
  if (check_dfd_number(candidate) != 0) return nullptr;
  return std::strcpy(child_store, candidate);
}

std::int16_t current_process_number() {
  // The last level is read as a decimal, so "0.3.12" gives 12; "-1" and a number without a dot
  // give 0.
  if (std::strcmp(current_number, "-1") == 0) return 0;
  const char* dot = std::strrchr(current_number, '.');
  if (dot == nullptr) return 0;
  return static_cast<std::int16_t>(read_decimal16(dot + 1));
}
