/*
 * Turns a model_diagram into the text of a diagram file, and reports what that text could not
 * hold. write_diagram_file writes a mark line naming the model file, then an optional title line,
 * then one comma-separated line per object built by object_line. It holds each flow back until
 * every object the flow names has been written. diagram_file_errors runs apart from the writer
 * over the same diagram. It flags numbers outside 0 to 255 once per kind, geometry outside the
 * frame, and object lines longer than the lexer keeps, using the same object_line so that the
 * length it checks is the length written.
 */
#include "sa/model/diagram_writer.h"

#include <set>

#include "sa/diagram/dfd_lexer.h"
#include "sa/geometry/page.h"
#include "sa/text/encoding.h"

namespace {

std::string n(int value) { return std::to_string(value); }

// The file names a flow's ends and route points by letter and number, so an external numbered 3
// becomes E3; an id that matches no object is written as it stands.
std::string reference(const model_diagram& d, const std::string& id) {
  const model_object* o = d.find(id);
  return o ? std::string(1, file_letter(o->kind)) + n(o->number) : id;
}

std::string object_id(const model_object& o) {
  return std::string(1, file_letter(o.kind)) + n(o.number);
}

// Fields follow the letter and number in the order the diagram reader expects for each kind; a
// missing position, size, radius or label offset is written as 0.
std::string object_line(const model_diagram& d, const model_object& o) {
  std::string l(1, file_letter(o.kind));
  l += n(o.number);
  model_point at = o.at.value_or(model_point{});
  model_point size = o.size.value_or(model_point{});
  switch (o.kind) {
    case model_kind::process:
      return l + "," + file_name_text(o.name) + "," + n(at.x) + "," + n(at.y) + "," +
             n(o.radius.value_or(0));
    case model_kind::external:
      return l + "," + file_name_text(o.name) + "," + n(at.x) + "," + n(at.y) + "," + n(size.x) +
             "," + n(size.y);
    case model_kind::store:
      return l + "," + file_name_text(o.name) + "," + n(at.x) + "," + n(at.y) + "," + n(size.x) +
             "," + n(size.y) + "," + n(o.lines);
    case model_kind::boundary:
    case model_kind::splitter:
      return l + "," + n(at.x) + "," + n(at.y);
    case model_kind::note:
      return l + "," + file_name_text(o.name) + "," + n(at.x) + "," + n(at.y);
    case model_kind::flow:
    case model_kind::control: {
      model_point label = o.label.value_or(model_point{});
      l += "," + file_name_text(o.name) + "," + reference(d, o.from) + "," + reference(d, o.to) +
           "," + n(o.arrows) + "," + n(label.x) + "," + n(label.y);
      // Route points follow the fixed fields, one reference each, so the line grows with the
      // route; diagram_file_errors checks that length.
      for (const std::string& r : o.via) l += "," + reference(d, r);
      return l;
    }
  }
  return l;
}

}  // namespace

std::string file_name_text(const std::string& name) {
  std::string out;
  // A backslash goes before each character that ends_dfd_name reports, so a,b becomes a\,b and the
  // reader does not end the name at the comma.
  for (char c : name) {
    if (ends_dfd_name(c)) out += '\\';
    out += c;
  }
  return out;
}

std::string write_diagram_file(const model_diagram& d, const std::string& model_file,
                               const std::map<int, std::vector<carried_allowance>>& allowed) {
  // The model's file name is the one outside text here: a line feed in it
  // must not start a line of its own.
  std::string out =
      std::string(kLaidOutMark) + printable(model_file, false, 200) + kLaidOutMarkEnd + "\n";
  if (d.title) out += "T," + file_name_text(*d.title) + "\n";
  // The reader needs every object before the flows that name it.
  std::set<std::string> written;
  std::vector<const model_object*> waiting;
  // A flow is ready once both its ends and every route point have been written; flows themselves
  // never enter `written`.
  auto ready = [&](const model_object& f) {
    if (!written.count(f.from) || !written.count(f.to)) return false;
    for (const std::string& r : f.via) {
      if (!written.count(r)) return false;
    }
    return true;
  };
  // Writes every waiting flow that has become ready, in queue order, and keeps the rest waiting;
  // erase returns the next element, so no element is skipped.
  auto flush_ready = [&] {
    for (auto i = waiting.begin(); i != waiting.end();) {
      if (!ready(**i)) {
        ++i;
        continue;
      }
      out += object_line(d, **i) + "\n";
      i = waiting.erase(i);
    }
  };
  for (const model_object& o : d.objects) {
    // Allowances are keyed by the statement's line, so each is written when its object is reached
    // in model order.
    auto a = allowed.find(o.line);
    if (a != allowed.end()) {
      for (const carried_allowance& c : a->second) {
        out += "* sakit: allow " + printable(c.rule, false, 80) + " " + object_id(o) + " -- " +
               printable(c.reason, false, 200) + "\n";
      }
    }
    if (o.is_flow()) {
      // A ready flow is written at once only when none is waiting, so it does not go out ahead of
      // an earlier flow that is held.
      if (ready(o) && waiting.empty())
        out += object_line(d, o) + "\n";
      else
        waiting.push_back(&o);
      continue;
    }
    out += object_line(d, o) + "\n";
    // Notes are left out of `written`, because find never resolves an id to a note.
    if (o.kind != model_kind::note) written.insert(o.id);
    // Each new object may complete some held flows, which are then written right after it.
    flush_ready();
  }
  // Flows whose ends never appeared are written last, still in queue order, so no flow is dropped.
  for (const model_object* f : waiting) out += object_line(d, *f) + "\n";
  return out;
}

namespace {

constexpr int kMostOfAKind = 255;

bool inside_frame(const model_point& p) { return ::inside_frame(p.x, p.y); }

std::string shown_point(const model_point& p) { return n(p.x) + " " + n(p.y); }

std::string object_named(const model_object& o) {
  std::string what = keyword_of(o.kind);
  if (!o.id.empty()) return what + " " + o.id;
  if (!o.name.empty()) return what + " \"" + o.name + "\"";
  return what;
}

// Positions, sizes and name offsets the file would hold: inside the frame
// (a name's point, its flow's midpoint moved by the offset, too), and sizes
// no larger than it.
void check_geometry(const model_diagram& d, const model_object& o,
                    std::vector<model_error>& errors) {
  int line = o.line > 0 ? o.line : d.line;
  std::string frame = ", where the frame is 0 to " + n(kFrameWidth) + " by 0 to " +
                      n(kFrameHeight) + " (diagram " + d.number + ")";
  if (o.at && !inside_frame(*o.at)) {
    // At the analyst's `at`, where the model states the place.
    errors.push_back(
        {line, o.at_column > 0 ? o.at_column : 1,
         object_named(o) + " lies outside the frame: at " + shown_point(*o.at) + frame});
  }
  if (o.radius && (*o.radius < 0 || *o.radius > kFrameHeight)) {
    errors.push_back({line, 1, object_named(o) + " has a radius of " + n(*o.radius) + frame});
  }
  // A size is checked as if it were a point: each side must lie between 0 and the frame's width or
  // height.
  if (o.size && !::inside_frame(o.size->x, o.size->y)) {  // no larger than the frame
    errors.push_back({line, 1, object_named(o) + " has a size of " + shown_point(*o.size) + frame});
  }
  if (o.is_flow() && o.label) {
    const model_object* from = d.find(o.from);
    const model_object* to = d.find(o.to);
    // Checked only when both ends have a position; the name's point is what flow_name_midpoint
    // gives for the two ends, moved by the label offset.
    if (from && to && from->at && to->at) {
      model_point name{flow_name_midpoint(from->at->x, to->at->x) + o.label->x,
                       flow_name_midpoint(from->at->y, to->at->y) + o.label->y};
      if (!inside_frame(name)) {
        errors.push_back({line, 1,
                          object_named(o) + "'s name would lie outside the frame: at " +
                              shown_point(name) + ", offset " + shown_point(*o.label) + frame});
      }
    }
  }
}

}  // namespace

std::vector<model_error> diagram_file_errors(const model_diagram& d) {
  std::vector<model_error> errors;
  // A number past 255 does not read back (the file holds eight bits); the
  // layout's own route points are numbered on, so the diagram is named.
  std::set<char> too_many;
  for (const model_object& o : d.objects) {
    // insert(...).second is true only for the first such object of a letter, so splitters numbered
    // 256 to 300 give one error for R, not 45.
    if ((o.number < 0 || o.number > kMostOfAKind) && too_many.insert(file_letter(o.kind)).second) {
      errors.push_back(
          {d.line, 1,
           "diagram " + d.number + " would need " + std::string(1, file_letter(o.kind)) +
               n(o.number) + ", but a diagram file holds objects 0 to 255 of a kind" +
               (o.kind == model_kind::splitter ? "; join fewer flows between the same two objects"
                                               : "")});
    }
  }
  for (const model_object& o : d.objects) {
    check_geometry(d, o, errors);
    // Uses the same object_line as the writer, so the length checked is the length written, route
    // points included.
    std::size_t length = object_line(d, o).size();
    if (length > static_cast<std::size_t>(dfd_lexer::kLineMax)) {
      errors.push_back({o.line, 1,
                        "this " + std::string(keyword_of(o.kind)) + " needs a line of " +
                            std::to_string(length) +
                            " characters in the diagram file, which keeps " +
                            std::to_string(dfd_lexer::kLineMax) + "; use fewer splitters"});
    }
  }
  return errors;
}
