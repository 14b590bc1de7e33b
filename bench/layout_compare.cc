// sakit layout beside Graphviz's plain dot on the same graphs: generated
// models of 6 to 30 objects a diagram (ten seeds each) and the example
// projects' model texts; each also pinned twice and with one flow added
// (laid out over the drawing before). For each: crossings, collisions, the
// worst ratio of a name's distance to its own line over that to the nearest
// other line, the mean distance of a name to its line, the share of the
// frame used (against dot's); then, for sakit's drawing, lines through
// shapes, the shares of the frame's width and height used, the share of
// flows not bent out of their way, the longest flow over the gap between
// its ends, and the layout's time in milliseconds.
//
//   layout_compare [MODEL.sa ...]
#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/layout/drawing_metrics.h"
#include "sa/layout/layout.h"
#include "sa/model/diagram_writer.h"
#include "sa/model/model_reader.h"
#include "sa/project/project_diagram.h"
#include "testing/generated_shapes.h"

namespace {

std::string generated(unsigned seed, int objects) {
  std::mt19937 rng(seed);
  auto word = [&] { return std::string(kGeneratedWords[rng() % kGeneratedWordCount]); };
  int shapes = std::max(3, objects / 2), processes = std::max(2, shapes / 2);
  int externals = std::max(1, (shapes - processes) / 2), stores = shapes - processes - externals;
  std::vector<std::string> ids;
  std::string text =
      "diagram 0 \"Generated\"\n" + generated_shapes(processes, externals, stores, word, ids);
  for (int i = 0; i < objects - shapes; ++i) {
    std::string from = std::to_string(1 + rng() % processes), to = ids[rng() % ids.size()];
    if (to == from) continue;
    text += "flow \"" + word() + " " + std::to_string(i) + "\" " + from + " -> " + to + "\n";
  }
  return text;
}

void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
            const_cast<char*>(""));
}

// The same diagram laid out by plain dot (top to bottom, its own edge
// labels), in diagram units, its lines drawn straight as TOLVEX draws them.
model_diagram by_dot(model_diagram d) {
  constexpr double kUnitsPerPoint = 10.0, kUnitsPerInch = 720.0;
  GVC_t* gvc = gvContext();
  Agraph_t* g = agopen(const_cast<char*>("d"), Agdirected, nullptr);
  std::vector<std::pair<model_object*, Agnode_t*>> nodes;
  for (model_object& o : d.objects) {
    if (o.is_flow() || o.kind == model_kind::note) continue;
    Agnode_t* n = agnode(g, const_cast<char*>(("o " + o.id).c_str()), 1);
    double w = 60, h = 60;
    if (o.radius) w = h = 2.0 * *o.radius;
    if (o.size) w = 2.0 * o.size->x, h = 2.0 * o.size->y;
    set(n, "shape", o.kind == model_kind::process ? "circle" : "box");
    set(n, "fixedsize", "true");
    set(n, "width", std::to_string(w / kUnitsPerInch));
    set(n, "height", std::to_string(h / kUnitsPerInch));
    set(n, "label", "");
    nodes.push_back({&o, n});
  }
  auto node_of = [&](const std::string& id) {
    for (auto& [o, n] : nodes) {
      if (o->id == id) return n;
    }
    return static_cast<Agnode_t*>(nullptr);
  };
  std::vector<std::pair<model_object*, Agedge_t*>> edges;
  for (model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    Agedge_t* e = agedge(g, node_of(o.from), node_of(o.to), nullptr, 1);
    std::vector<std::string> lines = split_name(o.name.c_str(), kFlowNameLimit);
    std::string label;
    for (const std::string& l : lines) label += (label.empty() ? "" : "\\n") + l;
    set(e, "label", label);
    set(e, "fontsize", "14");
    edges.push_back({&o, e});
  }
  gvLayout(gvc, g, "dot");
  double x1 = 1, y1 = 1;
  for (auto& [o, n] : nodes) {
    x1 = std::max(x1, ND_coord(n).x * kUnitsPerPoint);
    y1 = std::max(y1, ND_coord(n).y * kUnitsPerPoint);
  }
  // Scaled as a whole into the frame, as one would print it.
  double s = std::min(1.0, std::min((kFrameWidth - 800) / x1, (kFrameHeight - 800) / y1));
  for (auto& [o, n] : nodes) {
    o->at = model_point{static_cast<int>(400 + ND_coord(n).x * kUnitsPerPoint * s),
                        static_cast<int>(kFrameHeight - 400 - ND_coord(n).y * kUnitsPerPoint * s)};
  }
  for (auto& [o, e] : edges) {
    const model_object* a = d.find(o->from);
    const model_object* b = d.find(o->to);
    textlabel_t* l = ED_label(e);
    int lx = l ? static_cast<int>(400 + l->pos.x * kUnitsPerPoint * s) : 0;
    int ly = l ? static_cast<int>(kFrameHeight - 400 - l->pos.y * kUnitsPerPoint * s) : 0;
    o->label = model_point{lx - flow_name_midpoint(a->at->x, b->at->x),
                           ly - flow_name_midpoint(a->at->y, b->at->y)};
  }
  gvFreeLayout(gvc, g);
  agclose(g);
  gvFreeContext(gvc);
  return d;
}

double milliseconds_since(std::chrono::steady_clock::time_point started) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
      .count();
}

drawing_metrics measured(const model_diagram& d) {
  return measure_drawing(diagram_of_model(d, "bench.sa"));
}

// The flows of a drawing not bent out of their way, as a share.
double short_way_share(const drawing_metrics& m) {
  return m.flows == 0 ? 1.0 : 1.0 - double(m.detours.size()) / m.flows;
}

void row(const std::string& what, const drawing_metrics& ours, const drawing_metrics& dot,
         double milliseconds) {
  if (std::getenv("LAYOUT_COMPARE_VERBOSE")) {
    for (const std::string& c : ours.collisions) std::printf("  %s: %s\n", what.c_str(), c.c_str());
    for (const std::string& c : ours.detours)
      std::printf("  %s: detour: %s\n", what.c_str(), c.c_str());
  }
  std::printf(
      "%-22s %6d %6d %6zu %6zu %7.2f %7.2f %6.0f %6.0f %5.2f %5.2f %4d %4.2f %4.2f %5.2f %5.2f "
      "%6.0f\n",
      what.c_str(), ours.crossings, dot.crossings, ours.collisions.size(), dot.collisions.size(),
      ours.worst_label_ratio, dot.worst_label_ratio, ours.mean_label_distance,
      dot.mean_label_distance, ours.area_used, dot.area_used, ours.lines_through_shapes,
      ours.width_used, ours.height_used, short_way_share(ours), ours.longest_over_gap,
      milliseconds);
}

int drawings_written = 0;

void compare(const std::string& what, const std::string& text) {
  std::vector<model_error> errors;
  model m = read_model(text, errors);
  if (!errors.empty()) {
    std::printf("%-22s model errors\n", what.c_str());
    return;
  }
  for (model_diagram& d : m.diagrams) {
    // The graph alone: what an example places by hand is left out, so that
    // both layouts start from the same thing.
    std::set<std::string> ends;
    for (const model_object& o : d.objects) {
      if (o.is_flow()) ends.insert({o.from, o.to});
    }
    std::vector<model_object> graph;
    for (model_object& o : d.objects) {
      if (o.kind == model_kind::splitter && !ends.count(o.id)) continue;  // a route point
      o.at.reset();
      o.label.reset();
      o.via.clear();
      graph.push_back(o);
    }
    d.objects = graph;
    model_diagram ours = d;
    auto started = std::chrono::steady_clock::now();
    std::optional<model_error> problem = lay_out(ours);
    double took = milliseconds_since(started);
    if (problem) {
      std::printf("%-22s sakit: %s\n", (what + " " + d.number).c_str(), problem->message.c_str());
      continue;
    }
    // dot gets the same sizes the layout chose.
    model_diagram sized = d;
    for (std::size_t i = 0; i < sized.objects.size() && i < ours.objects.size(); ++i) {
      sized.objects[i].radius = ours.objects[i].radius;
      sized.objects[i].size = ours.objects[i].size;
    }
    model_diagram dot = by_dot(sized);
    row(what + " " + d.number, measured(ours), measured(dot), took);
    // As an analyst pins: the first process in the frame's middle, the
    // first external at the left edge (against dot's unpinned drawing).
    const struct {
      model_kind kind;
      model_point at;
      const char* name;
    } pins[] = {{model_kind::process, {kFrameWidth / 2, kFrameHeight / 2}, "pin mid"},
                {model_kind::external, {900, kFrameHeight / 2}, "pin left"}};
    for (const auto& pin : pins) {
      model_diagram pinned = d;
      auto o = std::find_if(pinned.objects.begin(), pinned.objects.end(),
                            [&](const model_object& x) { return x.kind == pin.kind; });
      if (o == pinned.objects.end() || d.number == "-1") continue;
      o->at = pin.at;
      std::string label = what + " " + d.number + " " + pin.name;
      started = std::chrono::steady_clock::now();
      if (std::optional<model_error> pin_problem = lay_out(pinned)) {
        std::printf("%-22s sakit: %s\n", label.c_str(), pin_problem->message.c_str());
        continue;
      }
      row(label, measured(pinned), measured(dot), milliseconds_since(started));
    }
    // As an analyst edits: one more flow, between the first two shapes,
    // laid out over the drawing before it.
    std::vector<std::string> shapes;
    for (const model_object& o : d.objects) {
      if (o.is_shape()) shapes.push_back(o.id);
    }
    if (shapes.size() >= 2) {
      model_diagram edited = d;
      model_object added;
      added.kind = model_kind::flow;
      added.name = "added flow";
      added.from = shapes[0];
      added.to = shapes[1];
      added.line = 1 << 20;
      edited.objects.push_back(added);
      auto edit_started = std::chrono::steady_clock::now();
      if (std::optional<model_error> edit_problem = lay_out(edited, &ours)) {
        std::printf("%-22s sakit: %s\n", (what + " " + d.number + " edit").c_str(),
                    edit_problem->message.c_str());
      } else {
        row(what + " " + d.number + " edit", measured(edited), measured(dot),
            milliseconds_since(edit_started));
      }
    }
    // Both drawings as diagram files, to be drawn side by side with TOLVEX.
    if (const char* folder = std::getenv("LAYOUT_COMPARE_FILES")) {
      std::string base = std::string(folder) + "/" + std::to_string(++drawings_written);
      std::ofstream(base + "-sakit.DFD") << write_diagram_file(ours, what);
      std::ofstream(base + "-dot.DFD") << write_diagram_file(dot, what);
    }
  }
}

// How far the shapes move when one flow is added to a generated diagram of
// 15 objects and it is laid out again: the median move, as a share of the
// frame's width.
void small_edits() {
  std::printf(
      "\nOne flow added to a diagram of 15 objects: the median shape's move over the\n"
      "frame's width (goal: below 0.10)\n");
  std::vector<double> medians;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::string text = generated(seed, 15);
    std::string edited = text + "flow \"added data\" 1 -> 2\n";
    std::vector<model_error> errors;
    model before = read_model(text, errors);
    model after = read_model(edited, errors);
    if (!errors.empty() || before.diagrams.empty() || after.diagrams.empty()) continue;
    if (lay_out(before.diagrams[0]) || lay_out(after.diagrams[0], &before.diagrams[0])) {
      continue;
    }
    std::vector<double> moves;
    for (const model_object& o : before.diagrams[0].objects) {
      if (o.is_flow() || o.kind == model_kind::splitter || o.kind == model_kind::note) continue;
      const model_object* moved = after.diagrams[0].find(o.id);
      if (moved == nullptr || !o.at || !moved->at) continue;
      moves.push_back(std::hypot(moved->at->x - o.at->x, moved->at->y - o.at->y));
    }
    if (moves.empty()) continue;
    std::sort(moves.begin(), moves.end());
    double median = moves[moves.size() / 2] / kFrameWidth;
    medians.push_back(median);
    std::printf("  seed %2u: %.3f\n", seed, median);
  }
  std::sort(medians.begin(), medians.end());
  if (!medians.empty()) std::printf("  worst %.3f\n", medians.back());
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-22s %6s %6s %6s %6s %7s %7s %6s %6s %5s %5s %4s %4s %4s %5s %5s %6s\n", "diagram",
              "cross", "dot", "coll", "dot", "ratio", "dot", "dist", "dot", "area", "dot", "thru",
              "wide", "high", "short", "long", "ms");
  for (int objects : {6, 12, 18, 24, 30}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      compare(std::to_string(objects) + " objects s" + std::to_string(seed),
              generated(seed, objects));
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i]);
    std::stringstream text;
    text << in.rdbuf();
    compare(argv[i], text.str());
  }
  small_edits();
  return 0;
}
