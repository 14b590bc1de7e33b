/*
 * Parses model text line by line into a model, collecting errors instead of stopping at the first.
 * read_model splits the text into lines and, when the whole text is valid UTF-8, converts each
 * line to Latin-1. It attaches a '|' minispec line to the process stated just above; every other
 * line goes to a statement_parser. That parser pulls tokens from a line_scanner and appends a
 * diagram, or an object of the last diagram, to the model. The scanner keeps at most one error per
 * line. After every line is read, each diagram's ids and flow ends are checked, file numbers are
 * assigned and minispec owners are checked; then the errors are sorted by position.
 */
#include "sa/model/model_reader.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "sa/diagram/dfdutils.h"
#include "sa/numbers/sautil.h"
#include "sa/text/encoding.h"

namespace {

// A token as a message quotes it: a long one cut, so a hostile file cannot
// flood the terminal.
std::string shown(const std::string& text) {
  // A token of 100 characters shows as its first 60 followed by "...".
  constexpr std::size_t kLongest = 60;
  return text.size() <= kLongest ? text : text.substr(0, kLongest) + "...";
}

// column is 1-based; an end token's column is where the line or its comment ends, so a message
// about a missing item points there.
struct token {
  enum kind_t { word, quoted, end } kind = end;
  std::string text;
  int column = 0;
};

class line_scanner {
 public:
  line_scanner(std::string_view line, int number, std::vector<model_error>& errors)
      : line_(line), number_(number), errors_(errors) {}

  // The next token; `end` at the end of the line or at a comment.
  token next() {
    // Blanks are space, tab and CR, so a line ending in CR LF reads the same as one ending in LF.
    while (pos_ < line_.size() &&
           (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r'))
      ++pos_;
    token t;
    t.column = static_cast<int>(pos_) + 1;
    // A '#' outside quotes starts a comment and yields end; inside quotes it is kept as text.
    if (pos_ >= line_.size() || line_[pos_] == '#') return t;
    if (line_[pos_] == '"') {
      t.kind = token::quoted;
      ++pos_;
      for (;;) {
        if (pos_ >= line_.size()) {
          error(t.column, "a name in quotes that does not end on its line");
          t.kind = token::end;
          return t;
        }
        char c = line_[pos_++];
        if (c == '"') break;
        // Only a backslash before a quote or another backslash is an escape; "a\nb" keeps its
        // backslash and reads as four characters.
        if (c == '\\' && pos_ < line_.size() && (line_[pos_] == '"' || line_[pos_] == '\\')) {
          c = line_[pos_++];
        }
        t.text += c;
      }
      return t;
    }
    t.kind = token::word;
    // A word stops at a blank, a quote or '#', so x"y" reads as the word x and then the name y.
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t' &&
           line_[pos_] != '\r' && line_[pos_] != '"' && line_[pos_] != '#') {
      t.text += line_[pos_++];
    }
    return t;
  }

  // The next token, left to be read again.
  token peek_word_or_end() {
    // Restores only the position: an unclosed quote met while peeking is still reported, and the
    // line is then marked failed.
    std::size_t saved = pos_;
    token t = next();
    pos_ = saved;
    return t;
  }

  // One error a line: what follows the first is seldom news.
  bool error(int column, const std::string& message) {
    // Always returns false, so a bool parser can return scan_.error(...) directly.
    if (!failed_) errors_.push_back({number_, column, message});
    failed_ = true;
    return false;
  }

 private:
  std::string_view line_;
  int number_;
  std::size_t pos_ = 0;
  std::vector<model_error>& errors_;
  bool failed_ = false;
};

// At most six digits after an optional sign, so atoi cannot overflow and integer() sees the true
// value; a lone sign fails, and 1234567 is refused here as not a whole number.
bool is_integer(const std::string& s) {
  std::size_t i = (s.size() > 1 && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size() || s.size() - i > 6) return false;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// What the diagram reader skips before a name.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// ASCII letters, digits and _, at least one; Latin-1 letters above 127 never pass.
bool is_identifier(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

class statement_parser {
 public:
  statement_parser(line_scanner& scan, model& m, int line) : scan_(scan), model_(m), line_(line) {}

  // A blank line or a comment-only line adds nothing; an object is appended to the last diagram
  // only when its parser returns true, so a statement with an error leaves no object.
  void run() {
    token keyword = scan_.next();
    if (keyword.kind == token::end) return;
    if (keyword.kind != token::word)
      return (void)scan_.error(keyword.column,
                               "a statement begins with a keyword, not a name in quotes");
    const std::string& k = keyword.text;
    if (k == "diagram") return diagram(keyword);
    if (model_.diagrams.empty()) {
      return (void)scan_.error(keyword.column, "'" + shown(k) + "' before the first 'diagram'");
    }
    model_object o;
    o.line = line_;
    o.column = keyword.column;
    if (!kind_of_keyword(k, o.kind)) {
      return (void)scan_.error(keyword.column, "unknown statement '" + shown(k) + "'");
    }
    bool ok = o.is_flow() ? flow(o) : object(o);
    if (ok) model_.diagrams.back().objects.push_back(std::move(o));
  }

 private:
  void diagram(const token& keyword) {
    token number = scan_.next();
    if (number.kind != token::word)
      return (void)scan_.error(number.column > 0 ? number.column : keyword.column,
                               "'diagram' needs a diagram number");
    if (check_dfd_number(number.text.c_str()) != 0) {
      return (void)scan_.error(
          number.column,
          "'" + shown(number.text) + "' is no diagram number (-1, 0, 0.3, 0.3.12 ...)");
    }
    model_diagram d;
    d.line = line_;
    // "00" and "0.01" are "0" and "0.1": one file each.
    std::string file = dfd_file_name(number.text.c_str());
    d.number = file_name_to_dfd_number(file.c_str());
    // A number that passes check_dfd_number but is not -1, 0 or below 0. is refused.
    if (d.number != "-1" && d.number != "0" && d.number.rfind("0.", 0) != 0) {
      return (void)scan_.error(number.column,
                               "diagram " + d.number +
                                   " is outside the levels: they start at the context "
                                   "diagram -1 and diagram 0");
    }
    token title = scan_.next();
    if (title.kind != token::end) {
      if (!name_fits(title)) return;
      d.title = title.text;
      if (!at_end()) return;
    }
    // The duplicate check comes after the title, so a bad title is reported instead; either way
    // the diagram is not added.
    for (const model_diagram& other : model_.diagrams) {
      if (other.number == d.number) {
        return (void)scan_.error(number.column, "diagram " + d.number +
                                                    " is stated twice (first on line " +
                                                    std::to_string(other.line) + ")");
      }
    }
    // The diagram is added only here. After any error above, the statements that follow still go
    // to the previous diagram, or are refused if there is none.
    model_.diagrams.push_back(std::move(d));
  }

  // A name the diagram file can carry and give back unchanged.
  bool name_fits(const token& t) {
    const std::string& s = t.text;
    if (s.size() > static_cast<std::size_t>(kDfdNameSize - 1)) {
      return scan_.error(t.column, "a name of " + std::to_string(s.size()) +
                                       " characters; a diagram file keeps 63");
    }
    if (s.find('\0') != std::string::npos) {
      return scan_.error(t.column, "a name with a NUL character, which a diagram file cannot hold");
    }
    // The reader skips a leading blank, and a trailing backslash would escape the comma written
    // after the name; either way the name would not read back unchanged.
    if (!s.empty() && is_blank(s.front())) {
      return scan_.error(t.column, "a name that begins with a blank, which a diagram file drops");
    }
    if (!s.empty() && s.back() == '\\') {
      return scan_.error(t.column,
                         "a name that ends with a backslash, which a diagram file would read as "
                         "part of the next field");
    }
    return true;
  }

  bool at_end() {
    token t = scan_.next();
    if (t.kind == token::end) return true;
    return scan_.error(t.column, "unexpected '" + shown(t.text) + "' at the end of the statement");
  }

  // The range is that of a signed 16-bit value: 40000 passes is_integer but is refused here as out
  // of range.
  bool integer(int& value, const char* what) {
    token t = scan_.next();
    if (t.kind != token::word || !is_integer(t.text)) {
      return scan_.error(t.column, std::string(what) + " must be a whole number");
    }
    value = std::atoi(t.text.c_str());
    if (value < -32768 || value > 32767)
      return scan_.error(t.column, std::string(what) + " out of range");
    return true;
  }

  bool point(std::optional<model_point>& p, const char* what) {
    model_point v;
    if (!integer(v.x, what)) return false;
    // Peeking first lets a missing Y get its own message; a quoted Y is left for integer() to
    // refuse as not a whole number.
    token y = scan_.peek_word_or_end();
    if (y.kind == token::end || (y.kind == token::word && !is_integer(y.text))) {
      return scan_.error(y.column, std::string(what) + " needs X and Y: the Y is missing");
    }
    if (!integer(v.y, what)) return false;
    p = v;
    return true;
  }

  // Objects: the id (or number), the name, then their geometry clauses.
  bool object(model_object& o) {
    // Shapes and notes take a name; boundary points and splitters go straight to their clauses.
    bool named = o.is_shape() || o.kind == model_kind::note;
    token id = scan_.next();
    o.id_column = id.column;
    if (o.kind == model_kind::note) {
      // note [ID] NAME: an id only when a bare word is followed by a name.
      token second = scan_.peek_word_or_end();
      // note n1 "Text" at 5 5 has an id; note Text at 5 5 and note "Text" have none, so a single
      // bare word is the note's text.
      bool has_id = id.kind == token::word && (second.kind == token::quoted ||
                                               (second.kind == token::word && second.text != "at"));
      if (has_id) {
        scan_.next();
        if (id.kind != token::word || !is_identifier(id.text))
          return scan_.error(id.column, "a note's id is a word of letters and digits");
        o.id = id.text;
        id = second;
      } else if (id.kind == token::end) {
        return scan_.error(id.column, "'note' needs its text");
      }
      if (!name_fits(id)) return false;
      o.name = id.text;
      return clauses(o);
    }
    if (id.kind != token::word)
      return scan_.error(id.column, o.kind == model_kind::process
                                        ? "'process' needs its number"
                                        : "an object needs an id (a word of letters and digits)");
    if (o.kind == model_kind::process) {
      // The number text is normalised, so 007 gets id 7 and number 7; a flow must name it 7,
      // because find compares ids as text.
      if (!is_integer(id.text) || std::atoi(id.text.c_str()) < 0 ||
          std::atoi(id.text.c_str()) > 255) {
        return scan_.error(id.column, "a process number is 0 to 255");
      }
      o.id = std::to_string(std::atoi(id.text.c_str()));
      o.number = std::atoi(id.text.c_str());
    } else {
      if (!is_identifier(id.text))
        return scan_.error(id.column, "an id is a word of letters, digits and _");
      o.id = id.text;
    }
    if (named) {
      // The name may be a bare word or a quoted name; only a missing one is refused.
      token name = scan_.next();
      if (name.kind == token::end)
        return scan_.error(name.column, "the " + std::string(keyword_of(o.kind)) + " needs a name");
      if (!name_fits(name)) return false;
      o.name = name.text;
      o.name_column = name.column;
    }
    return clauses(o);
  }

  bool clauses(model_object& o) {
    for (;;) {
      token t = scan_.next();
      if (t.kind == token::end) return true;
      const std::string& c = t.text;
      // Clauses may come in any order and may repeat. A repeat overwrites, except via, which adds
      // route points. A clause is accepted only for the kinds that use it; any other falls to the
      // last branch's error.
      if (t.kind == token::word && c == "at" && !o.is_flow()) {
        o.at_column = t.column;
        if (!point(o.at, "a position")) return false;
      } else if (t.kind == token::word && c == "radius" && o.kind == model_kind::process) {
        int r;
        if (!integer(r, "a radius")) return false;
        o.radius = r;
      } else if (t.kind == token::word && c == "size" &&
                 (o.kind == model_kind::external || o.kind == model_kind::store)) {
        if (!point(o.size, "a size")) return false;
      } else if (t.kind == token::word && o.kind == model_kind::store &&
                 value_of_word(kStoreLineWords, c) >= 0) {
        o.lines = value_of_word(kStoreLineWords, c);
      } else if (t.kind == token::word && c == "lines" && o.kind == model_kind::store) {
        if (!integer(o.lines, "a store's lines value")) return false;
      } else if (t.kind == token::word && c == "via" && o.is_flow()) {
        // Route points up to the next clause.
        bool any = false;
        for (;;) {
          token r = scan_.peek_word_or_end();
          // Route points run until a label or arrows clause or the end of the line.
          if (r.kind == token::end || r.text == "label" || r.text == "arrows") break;
          scan_.next();
          if (!is_identifier(r.text))
            return scan_.error(r.column, "a route point is a splitter's id");
          o.via.push_back(r.text);
          o.via_columns.push_back(r.column);
          any = true;
        }
        if (!any) return scan_.error(t.column, "'via' needs splitter ids");
      } else if (t.kind == token::word && c == "label" && o.is_flow()) {
        if (!point(o.label, "a label offset")) return false;
      } else if (t.kind == token::word && c == "arrows" && o.is_flow()) {
        if (!integer(o.arrows, "an arrows value")) return false;
      } else {
        return scan_.error(t.column, "unexpected '" + shown(c) + "' in a " +
                                         std::string(keyword_of(o.kind)) + " statement");
      }
    }
  }

  // flow [ID] NAME FROM ARROW TO clauses...
  bool flow(model_object& o) {
    // Tokens before the first bare-word arrow form the head: flow f1 "Order" cust -> p1 gives the
    // head f1, "Order", cust and arrows 0; without an id the head has two tokens.
    std::vector<token> head;
    token arrow;
    for (;;) {
      token t = scan_.next();
      if (t.kind == token::end)
        return scan_.error(t.column,
                           "a flow needs an arrow: FROM -> TO, FROM <-> TO or FROM -- TO");
      if (t.kind == token::word && value_of_word(kArrowWords, t.text) >= 0) {
        arrow = t;
        break;
      }
      head.push_back(t);
    }
    if (head.size() < 2 || head.size() > 3) {
      return scan_.error(head.empty() ? arrow.column : head.front().column,
                         "a flow is: flow [ID] NAME FROM -> TO");
    }
    if (head.size() == 3) {
      o.id_column = head[0].column;
      if (head[0].kind != token::word || !is_identifier(head[0].text))
        return scan_.error(head[0].column, "a flow's id is a word of letters and digits");
      o.id = head[0].text;
    }
    // Counting from the back lets the optional id stand in front.
    const token& name = head[head.size() - 2];
    const token& from = head.back();
    if (!name_fits(name)) return false;
    o.name = name.text;
    o.name_column = name.column;
    if (from.kind != token::word)
      return scan_.error(from.column, "a flow's end is an id, not a name in quotes");
    o.from = from.text;
    o.from_column = from.column;
    o.arrows = value_of_word(kArrowWords, arrow.text);
    token to = scan_.next();
    if (to.kind != token::word) return scan_.error(to.column, "the flow needs the id it goes to");
    o.to = to.text;
    o.to_column = to.column;
    return clauses(o);
  }

 private:
  line_scanner& scan_;
  model& model_;
  int line_;
};

}  // namespace

namespace {

// What a flow may start or end at, and what it may run through.
bool is_end(const model_object& o) { return !o.is_flow() && o.kind != model_kind::note; }

// Flows and notes are left out of the id check because find never returns them; processes compare
// by their normalised number.
void check_diagram(model_diagram& d, std::vector<model_error>& errors) {
  std::map<std::string, const model_object*> ids;
  for (const model_object& o : d.objects) {
    if (o.is_flow() || o.kind == model_kind::note) continue;
    auto [at, inserted] = ids.emplace(o.id, &o);
    if (!inserted) {
      errors.push_back({o.line, o.id_column,
                        "'" + shown(o.id) + "' is stated twice in diagram " + d.number +
                            " (first on line " + std::to_string(at->second->line) + ")"});
    }
  }
  for (const model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    // Both ends must name an object that is not a flow or a note, so boundary points and splitters
    // may be ends.
    for (const auto& [end, column] :
         {std::pair{o.from, o.from_column}, std::pair{o.to, o.to_column}}) {
      const model_object* target = d.find(end);
      if (target == nullptr) {
        errors.push_back({o.line, column, "no object '" + shown(end) + "' in diagram " + d.number});
      } else if (!is_end(*target)) {
        errors.push_back({o.line, column, "a flow cannot end at '" + shown(end) + "'"});
      }
    }
    for (std::size_t i = 0; i < o.via.size(); ++i) {
      const model_object* point = d.find(o.via[i]);
      // via_columns runs parallel to via; if it falls short, column 0 is used.
      int column = i < o.via_columns.size() ? o.via_columns[i] : 0;
      if (point == nullptr) {
        errors.push_back(
            {o.line, column, "no splitter '" + shown(o.via[i]) + "' in diagram " + d.number});
      } else if (point->kind != model_kind::splitter) {
        errors.push_back({o.line, column,
                          "'" + shown(o.via[i]) + "' is no splitter: a flow runs via splitters"});
      }
    }
  }
}

// The number an id of the kind's letter gives (E3 for an external), or -1.
int number_of_id(const model_object& o) {
  // For an external, E3 and E03 give 3, while S3, Ex and E give -1; a process keeps the number
  // read with its statement.
  if (o.kind == model_kind::process) return o.number;
  const std::string& id = o.id;
  if (id.size() < 2 || id[0] != file_letter(o.kind)) return -1;
  int n = 0;
  for (std::size_t i = 1; i < id.size(); ++i) {
    // Stopping once n passes 255 keeps the sum from overflowing whatever the id's length; E256 and
    // E2560 both give -1.
    if (id[i] < '0' || id[i] > '9' || n > 255) return -1;
    n = n * 10 + (id[i] - '0');
  }
  return n <= 255 ? n : -1;
}

// Ids shaped like letter and number keep that number; every other object gets the lowest free
// number of its letter from 1 up, in model order. Externals E1, cust, E3, bank give cust 2 and
// bank 4.
void assign_numbers(model_diagram& d, std::vector<model_error>& errors) {
  // The lists: flows and control flows are separate, like the other kinds.
  std::map<char, std::set<int>> taken;
  for (model_object& o : d.objects) {
    int n = number_of_id(o);
    o.number = n;
    if (n < 0) continue;
    // A number claimed twice within one letter is reported at the second object's id.
    if (!taken[file_letter(o.kind)].insert(n).second) {
      errors.push_back({o.line, o.id_column,
                        std::string(1, file_letter(o.kind)) + std::to_string(n) +
                            " is taken twice in diagram " + d.number});
    }
  }
  std::map<char, int> next;
  for (model_object& o : d.objects) {
    if (o.number >= 0) continue;
    char letter = file_letter(o.kind);
    // next remembers where each letter's search stopped, so later objects do not rescan from 1; 0
    // is never handed out.
    int& n = next.emplace(letter, 1).first->second;
    while (taken[letter].count(n)) ++n;
    if (n > 255) {
      // This stops the whole diagram, so every object after this one keeps number -1.
      errors.push_back({o.line, 1, "more than 255 objects of one kind in diagram " + d.number});
      return;
    }
    o.number = n;
    taken[letter].insert(n);
  }
}

// A minispec goes into a file named for its process; a process that can
// have none must not take "| " lines that the layout could not write.
void check_minispec_owners(const model_diagram& d, std::vector<model_error>& errors) {
  for (const model_object& o : d.objects) {
    if (o.kind != model_kind::process || o.minispec_line == 0) continue;
    // minispec_line is nonzero only when '|' lines followed the process.
    if (d.number == "-1") {
      errors.push_back({o.minispec_line, 1,
                        "the context process has no minispec: diagram 0 and below say what it "
                        "does"});
    } else if (o.number < 0 || level_char(static_cast<std::int16_t>(o.number)) < 0) {
      errors.push_back({o.minispec_line, 1,
                        "process " + std::to_string(o.number) +
                            " can have no minispec file: its number has no letter in a file "
                            "name"});
    }
  }
}

}  // namespace

model read_model(std::string_view text, std::vector<model_error>& errors) {
  model m;
  // UTF-8, read as Latin-1 (what the diagram files hold) when it is not.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  bool utf8 = is_valid_utf8(text);
  model_object* minispec_owner = nullptr;
  int line = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    std::string_view raw = text.substr(start, end - start);
    std::string converted;
    std::vector<std::size_t> outside;
    if (utf8) {
      converted = utf8_to_latin1(raw, outside);
      raw = converted;
    }
    line_scanner scan(raw, line, errors);
    // The line is still parsed after this, but the scanner keeps one error per line, so nothing
    // else on it is reported.
    if (!outside.empty()) {
      scan.error(static_cast<int>(outside.front()) + 1,
                 "a character outside Latin-1 (ISO 8859-1), which diagram files cannot hold");
    }
    // A minispec line ("| text") belongs to the process stated just above
    // it, or to the minispec lines under that statement.
    std::size_t first = raw.find_first_not_of(" \t");
    // Any other line, a blank or comment line included, ends a minispec, so a blank line between a
    // process and its '|' lines detaches them.
    if (first != std::string_view::npos && raw[first] == '|') {
      if (minispec_owner == nullptr) {
        scan.error(static_cast<int>(first) + 1,
                   "a minispec line ('|') belongs directly under its process statement");
      } else {
        std::string_view rest = raw.substr(first + 1);
        // One space after the bar is dropped and any further spaces stay as indentation, so "|
        // x" keeps two.
        if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        if (minispec_owner->minispec_line == 0) {
          minispec_owner->minispec_line = line;
          // The column counts in the line as scanned, after any conversion to Latin-1.
          minispec_owner->minispec_column = static_cast<int>(rest.data() - raw.data()) + 1;
        }
        minispec_owner->minispec.emplace_back(rest);
      }
    } else {
      std::size_t before = m.diagrams.empty() ? 0 : m.diagrams.back().objects.size();
      std::size_t diagrams_before = m.diagrams.size();
      statement_parser(scan, m, line).run();
      // The owner is reset after every statement and taken again from the back of the vector, so
      // no pointer is kept across a push that could move the objects.
      minispec_owner = nullptr;
      // A new process counts only when no diagram statement was read and an object was actually
      // added.
      if (m.diagrams.size() == diagrams_before && !m.diagrams.empty() &&
          m.diagrams.back().objects.size() > before &&
          m.diagrams.back().objects.back().kind == model_kind::process) {
        minispec_owner = &m.diagrams.back().objects.back();
      }
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  // Checks run only after all lines are read, because flows may name objects stated later;
  // numbering comes before the minispec check, which needs the numbers.
  for (model_diagram& d : m.diagrams) {
    check_diagram(d, errors);
    assign_numbers(d, errors);
    check_minispec_owners(d, errors);
  }
  // stable_sort keeps the order in which errors at the same line and column were found.
  std::stable_sort(errors.begin(), errors.end(), [](const model_error& a, const model_error& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return m;
}

// Produces file:line:column: error: message, with both the file name and the message passed
// through printable with a limit of 4096.
std::string format_error(const std::string& file, const model_error& e) {
  return printable(file, false, 4096) + ":" + std::to_string(e.line) + ":" +
         std::to_string(e.column) + ": error: " + printable(e.message, true, 4096);
}
