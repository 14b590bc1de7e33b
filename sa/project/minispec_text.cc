#include "sa/project/minispec_text.h"

#include <algorithm>

#include "sa/text/ascii_case.h"

namespace {

bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Letters and digits of Latin-1: what a word is made of.
bool is_word_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// Letter case folds as the dictionary folds it (A-Z only), so that a name
// the dictionary takes as one is one here too.
unsigned char fold(unsigned char c) { return to_lower_ascii(c); }

// True when `key`, found at `at` in `folded`, stands there as whole words:
// no letter or digit joins it on either side.
bool whole_words_at(std::string_view folded, std::size_t at, std::string_view key) {
  bool starts = at == 0 || !is_word_char(static_cast<unsigned char>(folded[at - 1])) ||
                !is_word_char(static_cast<unsigned char>(key.front()));
  std::size_t end = at + key.size();
  bool ends = end == folded.size() || !is_word_char(static_cast<unsigned char>(folded[end])) ||
              !is_word_char(static_cast<unsigned char>(key.back()));
  return starts && ends;
}

}  // namespace

bool in_word(std::string_view text, std::size_t i) {
  return i < text.size() && is_word_char(static_cast<unsigned char>(text[i]));
}

std::string spaced_minispec_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false, line_break = false;
  for (unsigned char c : text) {
    if (is_white(c)) {
      blank = !out.empty();
      line_break = line_break || c == '\n';
      continue;
    }
    if (blank) out += line_break ? '\n' : ' ';
    blank = line_break = false;
    out += static_cast<char>(c);
  }
  return out;
}

std::string folded_minispec_text(std::string_view text) {
  std::string out = spaced_minispec_text(text);
  for (char& c : out) c = c == '\n' ? ' ' : static_cast<char>(fold(static_cast<unsigned char>(c)));
  return out;
}

std::string data_name_key(std::string_view name, bool ignore_case) {
  if (ignore_case) return folded_minispec_text(name);
  std::string out = spaced_minispec_text(name);
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

namespace {

// True when text[at] begins a sentence or a line: nothing but blanks before
// it since the text's or a line's start (a list mark "-" or "*" allowed), or
// a full stop, question or exclamation mark or colon and blanks.
bool starts_sentence(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  if (i == 0 || is_white(static_cast<unsigned char>(text[i - 1]))) return true;
  char before = text[i - 1];
  if (before == '.' || before == '?' || before == '!' || before == ':') return true;
  if (before != '-' && before != '*') return false;
  --i;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  return i == 0 || is_white(static_cast<unsigned char>(text[i - 1]));
}

}  // namespace

namespace {

// The keys text[start, end) may stand for: its own, and (when it starts a
// sentence with a capital) the one with a small first letter; none when the
// range holds no name.
int keys_of_words(std::string_view text, std::size_t start, std::size_t end, bool ignore_case,
                  std::string keys[2]) {
  if (start >= end || end > text.size()) return 0;
  keys[0] = data_name_key(text.substr(start, end - start), ignore_case);
  unsigned char first = static_cast<unsigned char>(keys[0][0]);
  if (fold(first) == first || !starts_sentence(text, start)) return 1;
  keys[1] = keys[0];
  keys[1][0] = static_cast<char>(fold(first));
  return 2;
}

}  // namespace

bool words_name(std::string_view text, std::size_t start, std::size_t end, std::string_view key,
                bool ignore_case) {
  std::string keys[2];
  int n = keys_of_words(text, start, end, ignore_case, keys);
  return std::find(keys, keys + n, key) != keys + n;
}

bool words_name_one_of(std::string_view text, std::size_t start, std::size_t end,
                       const std::set<std::string>& keys, bool ignore_case) {
  std::string own[2];
  int n = keys_of_words(text, start, end, ignore_case, own);
  return std::any_of(own, own + n, [&](const std::string& k) { return keys.count(k) > 0; });
}

bool mentions(std::string_view folded, std::string_view name) {
  std::string key = folded_minispec_text(name);
  if (key.empty()) return false;
  for (std::size_t at = folded.find(key); at != std::string_view::npos;
       at = folded.find(key, at + 1)) {
    if (whole_words_at(folded, at, key)) return true;
  }
  return false;
}

namespace {

// Up to `most` words of `text` before `at` (nearest last) or after `from`.
std::vector<name_span> words_before(std::string_view text, std::size_t at, std::size_t most) {
  std::vector<name_span> found;
  std::size_t i = at;
  while (found.size() < most) {
    while (i > 0 && !is_word_char(static_cast<unsigned char>(text[i - 1]))) --i;
    if (i == 0) break;
    std::size_t end = i;
    while (i > 0 && is_word_char(static_cast<unsigned char>(text[i - 1]))) --i;
    found.insert(found.begin(), {i, end - i});
  }
  return found;
}

std::vector<name_span> words_from(std::string_view text, std::size_t from, std::size_t most) {
  std::vector<name_span> found;
  std::size_t i = from;
  while (found.size() < most) {
    while (i < text.size() && !is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) break;
    std::size_t start = i;
    while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    found.push_back({start, i - start});
  }
  return found;
}

}  // namespace

bool mentions_as_itself(std::string_view folded, std::string_view spaced, std::string_view name,
                        bool ignore_case,
                        const std::function<bool(std::string_view)>& is_other_name) {
  constexpr std::size_t kLongestName = 6;  // words
  std::string key = folded_minispec_text(name), written = data_name_key(name, ignore_case);
  if (key.empty()) return false;
  std::size_t key_words = words_from(key, 0, kLongestName + 1).size();
  for (std::size_t at = folded.find(key); at != std::string_view::npos;
       at = folded.find(key, at + 1)) {
    if (!words_name(spaced, at, at + key.size(), written, ignore_case)) continue;
    if (key_words == 0) return true;
    if (!whole_words_at(folded, at, key)) continue;
    // The words around the mention, only as many as a longer name could
    // take: the text may have millions.
    std::vector<name_span> words = words_before(folded, at, kLongestName - 1);
    std::size_t first = words.size();
    std::vector<name_span> rest = words_from(folded, at, key_words + kLongestName - 1);
    words.insert(words.end(), rest.begin(), rest.end());
    std::size_t last = first + key_words - 1;
    bool inside_other = false;
    for (std::size_t from = first + 1 > kLongestName ? first + 1 - kLongestName : 0;
         from <= first && !inside_other; ++from) {
      for (std::size_t to = last; to < words.size() && to < from + kLongestName && !inside_other;
           ++to) {
        if (from == first && to == last) continue;
        std::size_t b = words[from].start, e = words[to].start + words[to].length;
        inside_other = is_other_name(folded.substr(b, e - b));
      }
    }
    if (!inside_other) return true;
  }
  return false;
}

std::vector<name_span> minispec_words(std::string_view text) {
  std::vector<name_span> words;
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_char(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    std::size_t start = i;
    while (i < text.size() && is_word_char(static_cast<unsigned char>(text[i]))) ++i;
    words.push_back({start, i - start});
  }
  return words;
}

std::vector<name_span> mentions_of(std::string_view text, std::string_view key, bool ignore_case,
                                   std::size_t most) {
  std::vector<name_span> found;
  if (key.empty()) return found;
  std::vector<name_span> words = minispec_words(text);
  for (std::size_t i = 0; i < words.size() && found.size() < most; ++i) {
    // A name is a handful of words; longer runs cannot be it.
    for (std::size_t k = i; k < words.size() && k < i + 8; ++k) {
      std::size_t end = words[k].start + words[k].length;
      if (end - words[i].start > 2 * key.size() + 16) break;
      if (!words_name(text, words[i].start, end, key, ignore_case)) continue;
      found.push_back({words[i].start, end - words[i].start});
      while (i + 1 < words.size() && words[i + 1].start < end) ++i;
      break;
    }
  }
  return found;
}

bool first_mention(std::string_view text, std::string_view key, bool ignore_case,
                   text_place& place) {
  std::vector<name_span> first = mentions_of(text, key, ignore_case, 1);
  if (first.empty()) return false;
  std::string_view before = text.substr(0, first[0].start);
  place.line = static_cast<int>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  line_start = line_start == std::string_view::npos ? 0 : line_start + 1;
  place.column = static_cast<int>(first[0].start - line_start) + 1;
  return true;
}
