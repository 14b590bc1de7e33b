#include "sa/project/minispec_text.h"

namespace {

bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Letters and digits of Latin-1: what a word is made of.
bool is_word_char(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

unsigned char fold(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
  return c;
}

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

std::string folded_minispec_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (unsigned char c : text) {
    if (is_white(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(fold(c));
  }
  return out;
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

bool mentions_as_itself(std::string_view folded, std::string_view name,
                        const std::function<bool(std::string_view)>& is_other_name) {
  constexpr std::size_t kLongestName = 6;  // words
  std::string key = folded_minispec_text(name);
  if (key.empty()) return false;
  std::vector<name_span> words = minispec_words(folded);
  auto word_at = [&](std::size_t offset) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].start <= offset && offset < words[i].start + words[i].length) return i;
    }
    return words.size();
  };
  for (std::size_t at = folded.find(key); at != std::string_view::npos;
       at = folded.find(key, at + 1)) {
    if (!whole_words_at(folded, at, key)) continue;
    std::size_t end = at + key.size();
    // The words the mention covers, and every longer run of words around it.
    std::size_t first = word_at(at), last = word_at(end - 1);
    if (first == words.size() || last == words.size()) return true;  // no word in it: itself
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
