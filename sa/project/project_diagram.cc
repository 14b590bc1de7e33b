/*
 * Reads the analyst's allowance comments, answers small questions about a diagram's objects, and
 * turns a model's diagram into a project_diagram. model_allowances scans a model text line by line
 * and files each "# sakit: allow" comment under the number of the line after it. diagram_of_model
 * then looks each object's statement line up in that map and gives the allowance that object's id.
 * Objects are copied in two passes: the first fixes every object's index, so the second can turn
 * flow ends and route points, given as ids, into those indexes.
 */
#include "sa/project/project_diagram.h"

#include "sa/model/model.h"

// Consumes `comment` from the front; a word ends at a blank or tab. With an object, "  sakit:
// allow unconnected F7 -- drawn later\r" gives rule "unconnected", object "F7" and reason "drawn
// later". Fields filled before a false return stay filled in `a`.
bool parse_allowance(std::string_view comment, allowance& a, bool with_object) {
  auto skip_blanks = [&] {
    while (!comment.empty() && (comment.front() == ' ' || comment.front() == '\t'))
      comment.remove_prefix(1);
  };
  auto word = [&] {
    skip_blanks();
    std::size_t n = 0;
    while (n < comment.size() && comment[n] != ' ' && comment[n] != '\t') ++n;
    std::string w(comment.substr(0, n));
    comment.remove_prefix(n);
    return w;
  };
  skip_blanks();
  constexpr std::string_view kMark = "sakit: allow";
  if (comment.substr(0, kMark.size()) != kMark) return false;
  comment.remove_prefix(kMark.size());
  // "sakit: allowunconnected" is no allowance of "unconnected".
  if (!comment.empty() && comment.front() != ' ' && comment.front() != '\t') return false;
  a.rule = word();
  // A "--" where the rule belongs means the reason marker came early, so there is no rule.
  if (a.rule.empty() || a.rule == "--") return false;
  if (with_object) {
    a.object = word();
    if (a.object.empty() || a.object == "--") return false;
  }
  skip_blanks();
  if (comment.substr(0, 2) == "--") {
    comment.remove_prefix(2);
    skip_blanks();
    a.reason = std::string(comment);
    // Trailing spaces and carriage returns are trimmed from the reason; tabs are kept.
    while (!a.reason.empty() && (a.reason.back() == ' ' || a.reason.back() == '\r'))
      a.reason.pop_back();
  } else if (!comment.empty() && comment.find_first_not_of(" \t\r") != std::string_view::npos) {
    return false;
  }
  return true;
}

std::vector<int> project_diagram::objects_of(char letter) const {
  std::vector<int> found;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].letter == letter) found.push_back(static_cast<int>(i));
  }
  return found;
}

int project_diagram::store_end(const project_object& flow) const {
  // The source is tried first, so a flow between two stores yields its source; an unset end (-1)
  // is skipped.
  for (int end : {flow.source, flow.destination}) {
    if (end >= 0 && objects[static_cast<std::size_t>(end)].letter == 'S') return end;
  }
  return -1;
}

std::string project_diagram::carried_name(const project_object& flow) const {
  // A named flow keeps its own name even when it touches a store.
  int store = flow.name.empty() ? store_end(flow) : -1;
  return store < 0 ? flow.name : objects[static_cast<std::size_t>(store)].name;
}

namespace {

// A project file's value of a model's geometry: the reader moves a negative
// coordinate or size one towards zero.
int read_value(int file_value) { return file_value < 0 ? file_value + 1 : file_value; }

}  // namespace

// The allowances of a model text: "# sakit: allow RULE -- reason" on the
// line before a statement, by the statement's line.
std::map<int, std::vector<allowance>> model_allowances(std::string_view text) {
  std::map<int, std::vector<allowance>> by_line;
  int line = 0;
  // `start <= text.size()` lets a last line without a newline be read; a final newline only adds
  // one empty line.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++line;
    std::string_view l = text.substr(start, end - start);
    std::size_t hash = l.find_first_not_of(" \t");
    allowance a;
    if (hash != std::string_view::npos && l[hash] == '#' &&
        parse_allowance(l.substr(hash + 1), a, false)) {
      a.line = line;
      // Keyed by the next line, so only a comment directly above the statement counts: in a stack
      // of comments, each one is filed under the comment below it, and a blank line in between
      // loses the allowance.
      by_line[line + 1].push_back(a);
    }
    start = end + 1;
  }
  return by_line;
}

project_diagram diagram_of_model(const model_diagram& md, const std::string& file,
                                 const std::map<int, std::vector<allowance>>& allowed) {
  project_diagram d;
  d.file = file;
  d.number = md.number;
  d.title = md.title.value_or("");
  // Keyed by each model object's address in `md.objects`, which stays unchanged during the copy.
  std::map<const model_object*, int> index;
  for (const model_object& o : md.objects) {
    index[&o] = static_cast<int>(d.objects.size());
    project_object p;
    p.letter = file_letter(o.kind);
    p.number = o.number;
    p.name = o.name;
    p.line = o.line;
    // A finding is about the object's name, where the statement has one.
    p.column = o.name_column > 0 ? o.name_column : o.column;
    if (!o.id.empty()) p.model_id = o.id;
    model_point at = o.at.value_or(model_point{});
    model_point size = o.size.value_or(model_point{});
    p.x = read_value(at.x);
    p.y = read_value(at.y);
    p.radius = read_value(o.radius.value_or(0));
    p.width = read_value(size.x);
    p.height = read_value(size.y);
    p.double_line = o.lines;
    d.objects.push_back(p);
    // Every object whose statement starts on that line gets its own copy of the allowances, naming
    // its id.
    auto a = allowed.find(o.line);
    if (a == allowed.end()) continue;
    for (allowance allow : a->second) {
      allow.object = p.id();
      d.allowances.push_back(allow);
    }
  }
  // The second pass runs once every index exists, so a flow may name an object declared after it.
  for (const model_object& o : md.objects) {
    if (!o.is_flow()) continue;
    project_object& p = d.objects[static_cast<std::size_t>(index[&o])];
    // An id `md.find` does not know becomes -1, the same as an unset end.
    auto end = [&](const std::string& id) {
      const model_object* e = md.find(id);
      return e ? index[e] : -1;
    };
    p.source = end(o.from);
    p.destination = end(o.to);
    // Any nonzero arrow value marks the flow bidirectional; the raw value is kept for the
    // arrowhead code.
    p.bidirectional = o.arrows != 0;
    p.arrows = o.arrows;
    model_point label = o.label.value_or(model_point{});
    p.label_x = label.x;
    p.label_y = label.y;
    for (const std::string& r : o.via) p.route.push_back(end(r));
  }
  return d;
}
