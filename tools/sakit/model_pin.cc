#include "tools/sakit/model_pin.h"

#include <initializer_list>
#include <vector>

namespace {

struct word {
  std::size_t start = 0, end = 0;
};

// The words of a statement line outside names in quotes, up to a comment;
// `code_end` is where the statement's text ends (before the blanks and the
// comment after it).
std::vector<word> statement_words(std::string_view line, std::size_t& code_end, bool& whole) {
  std::vector<word> words;
  whole = true;
  std::size_t i = 0;
  code_end = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    word w{i, i};
    if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
      }
      if (i < line.size())
        ++i;
      else
        whole = false;  // a name in quotes that does not end: no statement
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '"' && line[i] != '#') {
        ++i;
      }
    }
    w.end = i;
    code_end = i;
    words.push_back(w);
  }
  return words;
}

bool is_number(std::string_view s) {
  std::size_t i = s.size() > 1 && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

}  // namespace

namespace {

// `clause X Y` on the statement of line `line`, if its keyword is one of
// `keywords`.
std::optional<std::string> pinned_clause(std::string_view text, int line,
                                         std::string_view clause_word,
                                         std::initializer_list<std::string_view> keywords,
                                         const std::optional<model_point>& at) {
  std::size_t start = 0;
  for (int n = 1; n < line; ++n) {
    start = text.find('\n', start);
    if (start == std::string_view::npos) return std::nullopt;
    ++start;
  }
  std::size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  std::string_view l = text.substr(start, end - start);
  std::size_t code_end = 0;
  bool whole = true;
  std::vector<word> words = statement_words(l, code_end, whole);
  if (words.empty() || !whole) return std::nullopt;
  std::string_view keyword = l.substr(words[0].start, words[0].end - words[0].start);
  bool takes = false;
  for (std::string_view k : keywords) takes |= keyword == k;
  if (!takes) return std::nullopt;
  std::string edited;
  std::string clause =
      at ? std::string(clause_word) + " " + std::to_string(at->x) + " " + std::to_string(at->y)
         : "";
  bool replaced = false;
  // The last such clause, which is the one the model reader keeps.
  for (std::size_t k = words.size() >= 3 ? words.size() - 3 : 0; k >= 1 && !replaced; --k) {
    auto text_of = [&](std::size_t i) {
      return l.substr(words[i].start, words[i].end - words[i].start);
    };
    if (text_of(k) != clause_word || !is_number(text_of(k + 1)) || !is_number(text_of(k + 2)))
      continue;
    std::size_t from = words[k].start, to = words[k + 2].end;
    if (!at) {
      // The clause and the blanks before it go.
      while (from > 0 && (l[from - 1] == ' ' || l[from - 1] == '\t')) --from;
    }
    edited = std::string(l.substr(0, from)) + clause + std::string(l.substr(to));
    replaced = true;
  }
  if (!replaced) {
    if (!at) return std::string(text);  // nothing to remove
    edited = std::string(l.substr(0, code_end)) + " " + clause + std::string(l.substr(code_end));
  }
  return std::string(text.substr(0, start)) + edited + std::string(text.substr(end));
}

}  // namespace

std::optional<std::string> pinned_text(std::string_view text, int line,
                                       const std::optional<model_point>& at) {
  return pinned_clause(text, line, "at", {"process", "external", "store"}, at);
}

std::optional<std::string> pinned_label(std::string_view text, int line,
                                        const std::optional<model_point>& offset) {
  return pinned_clause(text, line, "label", {"flow", "control"}, offset);
}
