/*
 * Measures names with a width table and breaks them into lines narrower than a limit, preferring
 * breaks at word ends. fit_plain gives each line's width budget. split_name and name_lines add
 * characters until the running width passes that budget, then start a new line with a fresh
 * budget. Both drop codes 128-159 first and work on a copy of at most 255 bytes, so longer names
 * are cut. name_lines writes into one static buffer.
 */
#include "sa/geometry/name_fit.h"

#include <cstring>

#include "sa/geometry/ps_string.h"

namespace {

// Indexed by character code minus 32, for codes 32 to 126 only.
const std::int16_t kWidths[95] = {
    47,  47,  60,  94,  94,  150, 113, 38,  56,  56,  66,  99,  47, 56,  47,  47,   // 32-47
    94,  94,  94,  94,  94,  94,  94,  94,  94,  94,  47,  47,  99, 99,  99,  94,   // 48-63
    17,  113, 113, 122, 122, 113, 103, 132, 122, 47,  85,  113, 94, 141, 122, 132,  // 64-79
    113, 132, 122, 113, 103, 122, 113, 160, 113, 113, 103, 47,  47, 47,  79,  94,   // 80-95
    38,  94,  94,  85,  94,  94,  47,  94,  94,  38,  38,  85,  38, 141, 94,  94,   // 96-111
    94,  94,  56,  85,  47,  94,  85,  122, 85,  85,  85,  57,  44, 57,  99,        // 112-126
};

// A name of at most 63 characters, each escaped and on a line of its own:
// 63 * (2 + 4) bytes, and the NUL.
char lines_store[400];

bool is_letter(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  // Codes 192-255 other than 215 and 247 also count as letters, so no word break is taken inside
  // them.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (u >= 192 && u != 215 && u != 247);
}
bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Codes 160-255 (ISO 8859-1, as the prologue encodes the font) are measured
// as the ASCII character of about their width: a letter as its base letter.
constexpr const char kLatin1Like[97] =
    " !c000|0-C\"0+-C-*+---u0.--\"0mmmFAAAAAAWCEEEEIIIIDNOOOOO+OUUUUYPFaaaaaamceeeeiiiionooooo+"
    "ouuuuypy";

// The text without the characters of codes 128-159, control codes that the
// font draws nothing for.
void without_c1_controls(const char* text, char* out, std::size_t room) {
  std::size_t n = 0;
  for (const char* p = text; *p && n + 1 < room; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c < 128 || c >= 160) out[n++] = *p;
  }
  out[n] = '\0';
}

int fit_plain(const char* text, int limit) {
  int w = 0;
  int line_break = 0;
  for (const char* p = text; *p; ++p) {
    int cw = char_width(static_cast<unsigned char>(*p));
    if (w + cw >= limit) break;
    w += cw;
    // line_break keeps the width up to the last word end: after a non-letter, at the text's last
    // character, or before white space.
    if (!is_letter(*p) || p[1] == '\0' || is_white(p[1])) line_break = w;
  }
  // The word-end break wins only past about a quarter of the used width. With w 1000 the bar is
  // 1002 / 4 = 250, so a break at 300 is taken. A break at 200 is not, and the line is cut
  // mid-word at w.
  return (w + 2) / 4 < line_break ? line_break : w;
}

}  // namespace

std::int16_t char_width(unsigned char c) {
  if (c >= 160) c = static_cast<unsigned char>(kLatin1Like[c - 160]);
  return c >= 32 && c < 127 ? kWidths[c - 32] : 0;
}

int fit_width(const char* text, int limit) {
  char plain[256];
  without_c1_controls(text, plain, sizeof plain);
  return fit_plain(plain, limit);
}

std::vector<std::string> split_name(const char* text, int limit) {
  char plain[256];
  without_c1_controls(text, plain, sizeof plain);
  std::vector<std::string> lines(1);
  int budget = fit_plain(plain, limit);
  int w = 0;
  for (std::size_t i = 0; plain[i]; ++i) {
    char ch = plain[i];
    w += char_width(static_cast<unsigned char>(ch));
    if (w > budget) {
      lines.emplace_back();
      w = char_width(static_cast<unsigned char>(ch));
      budget = fit_width(plain + i, limit);
    }
    lines.back() += ch;
  }
  return lines;
}

bool splits_between_words(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i + 1].empty()) continue;
    bool ends_word = !is_letter(lines[i].back()) || is_white(lines[i + 1].front());
    if (!ends_word) return false;
  }
  return true;
}

int widest_line(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return w;
}

int text_width(const std::string& text) {
  int w = 0;
  for (char c : text) w += char_width(static_cast<unsigned char>(c));
  return w;
}

const char* name_lines(const char* text, int limit) {
  char plain[256];
  without_c1_controls(text, plain, sizeof plain);
  std::size_t n = 0;
  int budget = fit_plain(plain, limit);
  int w = 0;
  // The 6 bytes left hold a three-byte ") (" separator, an escaped character and the NUL.
  for (std::size_t i = 0; plain[i] && n + 6 < sizeof lines_store; ++i) {
    char ch = plain[i];
    w += char_width(static_cast<unsigned char>(ch));
    if (w > budget) {
      std::memcpy(lines_store + n, ") (", 3);
      n += 3;
      w = char_width(static_cast<unsigned char>(ch));
      budget = fit_plain(plain + i, limit);
    }
    if (needs_ps_backslash(ch)) lines_store[n++] = '\\';
    lines_store[n++] = ch;
  }
  lines_store[n] = '\0';
  return lines_store;
}
