#include "tools/sakit/rename_edits.h"

#include <algorithm>

#include "sa/diagram/dfd_lexer.h"
#include "sa/dictionary/name_form.h"
#include "sa/model/diagram_writer.h"
#include "sa/project/minispec_text.h"
#include "sa/text/ascii_case.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::vector<std::string> owned_lines(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view l : text_lines(text)) out.emplace_back(l);
  return out;
}

// Whole-word mentions of the old name in one line of prose, as the minispec
// rules find them.
int replace_mentions(std::string& line, const rename_request& r) {
  std::vector<name_span> found =
      mentions_of(line, data_name_key(r.old_name, r.ignore_case), r.ignore_case);
  if (found.empty()) return 0;
  std::string out;
  std::size_t copied = 0;
  for (const name_span& m : found) {
    std::string replacement = r.new_name;
    // "Zoning clearance is ..." stays a sentence that starts with a capital.
    char first = line[m.start];
    if (first >= 'A' && first <= 'Z' && !replacement.empty()) {
      replacement[0] =
          static_cast<char>(to_upper_ascii(static_cast<unsigned char>(replacement[0])));
    }
    out.append(line, copied, m.start - copied);
    out += replacement;
    copied = m.start + m.length;
  }
  out.append(line, copied, std::string::npos);
  line = std::move(out);
  return static_cast<int>(found.size());
}

// A name in quotes as the model text writes it.
std::string model_quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The first name in quotes of a model line from `from`: its span and text.
bool quoted_name(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end,
                 std::string& text) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '#') return false;
    if (line[i] != '"') continue;
    start = i;
    text.clear();
    for (std::size_t j = i + 1; j < line.size(); ++j) {
      char c = line[j];
      if (c == '"') {
        end = j + 1;
        return true;
      }
      if (c == '\\' && j + 1 < line.size() && (line[j + 1] == '"' || line[j + 1] == '\\'))
        c = line[++j];
      text += c;
    }
    return false;
  }
  return false;
}

// Characters that end a name in the dictionary.
bool ends_dictionary_name(char c) {
  return std::string_view("\n\f()+.=[]{|}").find(c) != std::string_view::npos;
}

// A name as the dictionary writes it: a character that would end it, or a
// digit or "*" that would start something else, gets a backslash.
std::string dictionary_written(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool escape =
        ends_dictionary_name(c) || c == '\\' || (i == 0 && ((c >= '0' && c <= '9') || c == '*'));
    if (escape) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::vector<std::string_view> text_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool same_data_name(std::string_view a, std::string_view b, const rename_request& r) {
  std::string x = dictionary_form(a), y = dictionary_form(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    unsigned char p = static_cast<unsigned char>(x[i]), q = static_cast<unsigned char>(y[i]);
    if (r.ignore_case) p = to_lower_ascii(p), q = to_lower_ascii(q);
    if (p != q) return false;
  }
  return true;
}

renamed_text rename_in_model(std::string_view text, const rename_request& r) {
  renamed_text result;
  std::vector<std::string> lines = owned_lines(text);
  for (std::string& line : lines) {
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    if (line[first] == '|') {
      std::size_t rest = first + 1;
      std::string prose = line.substr(rest);
      int n = replace_mentions(prose, r);
      if (n > 0) line = line.substr(0, rest) + prose;
      result.mentions += n;
      continue;
    }
    std::size_t word_end = line.find_first_of(" \t\"#", first);
    std::string_view keyword = std::string_view(line).substr(first, word_end - first);
    if (keyword != "flow" && keyword != "control" && keyword != "store") continue;
    std::size_t start = 0, end = 0;
    std::string name;
    if (!quoted_name(line, first, start, end, name) || !same_data_name(name, r.old_name, r)) {
      continue;
    }
    line = line.substr(0, start) + model_quoted(r.new_name) + line.substr(end);
    ++result.names;
  }
  result.text = joined(lines);
  return result;
}

renamed_text rename_in_diagram(std::string_view text, const rename_request& r) {
  renamed_text result;
  std::vector<std::string> lines = owned_lines(text);
  for (std::string& line : lines) {
    if (line.empty() || (line[0] != 'F' && line[0] != 'C' && line[0] != 'S')) continue;
    std::size_t comma = line.find(',');
    if (comma == std::string::npos) continue;
    std::string name;
    std::size_t end = comma + 1;
    for (; end < line.size() && !ends_dfd_name(line[end]); ++end) {
      if (line[end] == '\\' && end + 1 < line.size()) ++end;
      name += line[end];
    }
    if (!same_data_name(name, r.old_name, r)) continue;
    line = line.substr(0, comma + 1) + file_name_text(r.new_name) + line.substr(end);
    ++result.names;
  }
  result.text = joined(lines);
  return result;
}

renamed_text rename_in_minispec(std::string_view text, const rename_request& r) {
  renamed_text result;
  std::vector<std::string> lines = owned_lines(text);
  for (std::string& line : lines) result.mentions += replace_mentions(line, r);
  result.text = joined(lines);
  return result;
}

namespace {

// The names of a dictionary text in order, as its reader takes them apart:
// blanks, comments, operators and numbers between them.
class dictionary_names {
 public:
  explicit dictionary_names(std::string_view text) : text_(text) {}

  // The next name: its span (trailing blanks left out), its text without
  // escapes, and whether it is the first name of an entry.
  bool next(std::size_t& start, std::size_t& end, std::string& raw, bool& first_of_entry) {
    while (i_ < text_.size()) {
      char c = text_[i_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '\v') {
        ++i_;
        continue;
      }
      if (c == '*') {  // a comment, to the next "*" or the line's end
        for (++i_; i_ < text_.size() && text_[i_] != '*' && text_[i_] != '\n'; ++i_) {
          if (text_[i_] == '\\') ++i_;
        }
        i_ = std::min(i_, text_.size());
        if (i_ < text_.size() && text_[i_] == '*') ++i_;
        continue;
      }
      if (ends_dictionary_name(c) || (c >= '0' && c <= '9')) {
        if (c == '.') at_entry_start_ = true;
        if (c == '=') at_entry_start_ = false;
        ++i_;
        continue;
      }
      start = i_;
      raw.clear();
      for (; i_ < text_.size() && !ends_dictionary_name(text_[i_]); ++i_) {
        if (text_[i_] == '\\' && i_ + 1 < text_.size()) ++i_;
        raw += text_[i_];
      }
      end = i_;
      while (end > start &&
             std::string_view(" \t\r\v").find(text_[end - 1]) != std::string_view::npos &&
             !(end >= start + 2 && text_[end - 2] == '\\')) {
        --end;
      }
      first_of_entry = at_entry_start_;
      at_entry_start_ = false;
      return true;
    }
    return false;
  }

  // Past the "." that ends the entry, and the line end after it; where
  // that is.
  std::size_t skip_entry() {
    while (i_ < text_.size() && text_[i_] != '.') {
      if (text_[i_] == '\\') ++i_;
      ++i_;
    }
    i_ = std::min(i_, text_.size());  // a backslash that ends the text
    if (i_ < text_.size()) ++i_;
    while (i_ < text_.size() && (text_[i_] == ' ' || text_[i_] == '\t' || text_[i_] == '\r')) ++i_;
    if (i_ < text_.size() && text_[i_] == '\n') ++i_;
    at_entry_start_ = true;
    return i_;
  }

 private:
  std::string_view text_;
  std::size_t i_ = 0;
  bool at_entry_start_ = true;
};

}  // namespace

renamed_text rename_in_dictionary(std::string_view text, const rename_request& r,
                                  bool drop_old_entry) {
  renamed_text result;
  dictionary_names names(text);
  std::size_t start, end, copied = 0;
  std::string raw;
  bool first_of_entry;
  while (names.next(start, end, raw, first_of_entry)) {
    if (!same_data_name(raw, r.old_name, r)) continue;
    result.text.append(text.substr(copied, start - copied));
    if (drop_old_entry && first_of_entry) {
      copied = names.skip_entry();
    } else {
      result.text += dictionary_written(r.new_name);
      copied = end;
    }
    ++result.names;
  }
  result.text.append(text.substr(copied));
  return result;
}

bool dictionary_defines(std::string_view text, const std::string& name, const rename_request& r) {
  dictionary_names names(text);
  std::size_t start, end;
  std::string raw;
  bool first_of_entry;
  while (names.next(start, end, raw, first_of_entry)) {
    if (first_of_entry && same_data_name(raw, name, r)) return true;
  }
  return false;
}

std::vector<line_hunk> line_hunks(std::string_view before, std::string_view after) {
  std::vector<std::string_view> a = text_lines(before), b = text_lines(after);
  std::vector<line_hunk> hunks;
  // Renames change lines here and there: after each difference the texts
  // agree again within a few lines, found as the nearest pair of equal
  // lines. The lines between are one hunk, so the hunks always make the new
  // text exactly, whatever pair is found.
  constexpr std::size_t kWindow = 400;
  std::size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    std::size_t next_i = a.size(), next_j = b.size();
    bool found = false;
    for (std::size_t d = 1; d <= kWindow && !found; ++d) {
      for (std::size_t k = 0; k <= d; ++k) {
        std::size_t x = i + k, y = j + (d - k);
        if (x < a.size() && y < b.size() && a[x] == b[y]) {
          next_i = x, next_j = y, found = true;
          break;
        }
      }
    }
    line_hunk h;
    h.old_start = static_cast<int>(i);
    h.old_count = static_cast<int>(next_i - i);
    for (std::size_t y = j; y < next_j; ++y) h.new_lines.emplace_back(b[y]);
    hunks.push_back(std::move(h));
    i = next_i, j = next_j;
  }
  return hunks;
}

std::string unified_diff(const std::string& file, std::string_view before,
                         const std::vector<line_hunk>& hunks) {
  if (hunks.empty()) return "";
  std::vector<std::string_view> lines = text_lines(before);
  // After a final line feed there is no line of its own.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  const int context = 3, total = static_cast<int>(lines.size());
  std::string out = "--- a/" + file + "\n+++ b/" + file + "\n";
  int shift = 0;  // new line number minus old line number before a group
  std::size_t h = 0;
  while (h < hunks.size()) {
    // Hunks closer than twice the context share their lines of context.
    std::size_t last = h;
    while (last + 1 < hunks.size() &&
           hunks[last + 1].old_start - (hunks[last].old_start + hunks[last].old_count) <=
               2 * context) {
      ++last;
    }
    int from = std::max(0, hunks[h].old_start - context);
    int to = std::min(total, hunks[last].old_start + hunks[last].old_count + context);
    std::string body;
    int old_count = 0, new_count = 0, group_shift = 0;
    int l = from;
    for (std::size_t k = h; k <= last; ++k) {
      for (; l < hunks[k].old_start && l < total; ++l, ++old_count, ++new_count) {
        body += " " + std::string(lines[static_cast<std::size_t>(l)]) + "\n";
      }
      for (int x = 0; x < hunks[k].old_count && l < total; ++x, ++l, ++old_count) {
        body += "-" + std::string(lines[static_cast<std::size_t>(l)]) + "\n";
      }
      for (const std::string& n : hunks[k].new_lines) {
        // A last line without its line feed, as the new text has it.
        if (&n == &hunks[k].new_lines.back() && n.empty() && k + 1 == hunks.size() &&
            hunks[k].old_start + hunks[k].old_count >= total) {
          break;
        }
        body += "+" + n + "\n";
        ++new_count;
      }
      group_shift += static_cast<int>(hunks[k].new_lines.size()) - hunks[k].old_count;
    }
    for (; l < to; ++l, ++old_count, ++new_count) {
      body += " " + std::string(lines[static_cast<std::size_t>(l)]) + "\n";
    }
    out += "@@ -" + std::to_string(from + 1) + "," + std::to_string(old_count) + " +" +
           std::to_string(from + 1 + shift) + "," + std::to_string(new_count) + " @@\n" + body;
    shift += group_shift;
    h = last + 1;
  }
  return out;
}
