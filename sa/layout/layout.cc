#include "sa/layout/layout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/plane.h"
#include "sa/layout/boundary_edges.h"
#include "sa/layout/drawing_metrics.h"
#include "sa/layout/earlier_drawing.h"
#include "sa/layout/flow_bends.h"
#include "sa/layout/graphviz_graph.h"
#include "sa/layout/name_placement.h"
#include "sa/layout/new_splitters.h"
#include "sa/layout/parallel_fans.h"
#include "sa/layout/run_ahead.h"
#include "sa/layout/settle_apart.h"
#include "sa/layout/shape_boxes.h"
#include "sa/layout/star_arrangement.h"
#include "sa/project/project_diagram.h"

namespace {

// How many flows join two objects directly (by their ids, the lesser first).
using flows_joining = std::map<std::pair<std::string, std::string>, int>;

// Graphviz works in points; a point is this many diagram units.
constexpr double kUnitsPerPoint = 10.0;
constexpr double kUnitsPerInch = 72.0 * kUnitsPerPoint;

int round_up(int v, int step) { return (v + step - 1) / step * step; }

// Graphviz keeps this many points between its nodes.
constexpr int kNodeSepPoints = 12;

// A flow name's node in Graphviz's drawing: the name with room about it.
shape_size name_node_size(const std::string& name) {
  model_point b = name_box(name);
  return {b.x + 120.0, b.y + 80.0};
}

// A name's node when the names yield room to the shapes: `name_room` of its
// size, at least a point's.
shape_size yielded(const shape_size& s, double name_room) {
  return {std::max(100.0, s.width * name_room), std::max(100.0, s.height * name_room)};
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

constexpr int kAttempts = 24;

// A drawing of this many shapes or more spans at least these parts of the
// room inside the frame's margin.
constexpr int kSpreadFrom = 5;
constexpr double kSpreadWidth = 0.8;
constexpr double kSpreadHeight = 0.75;
constexpr double kSmallSpreadWidth = 0.55;
constexpr double kSmallSpreadHeight = 0.5;
// A star's outer shapes keep this far inside the margin; with few shapes,
// inside this part of the room.
constexpr double kStarEdgeGap = 200;
constexpr double kSmallStarSpread = 0.75;

// A boundary point inside the frame weighs as much as this many crossings.
constexpr int kInnerBoundaryWeight = 2;
// A collision the reader cannot see past (a name over a shape, a line
// through one) weighs this much more than others.
constexpr int kBlockingWeight = 10;

// How far a drawing falls short: its crossing lines and, weighing more, its
// collisions (shapes over each other, lines through shapes, names over
// shapes or names, crossed by another line or not plainly nearest their
// own, arrowheads on one spot), as the drawing's reader would count them;
// flows bent far out of their way and boundary points inside the frame
// count too. Of two drawings with as many
// faults, the one with fewer crossings reads better: lines that cross are
// what a reader follows wrongly, a name beside another line is read right
// from its place.
struct drawing_score {
  int faults = 0;
  int crossings = 0;
  bool operator<(const drawing_score& o) const {
    return faults != o.faults ? faults < o.faults : crossings < o.crossings;
  }
  bool operator<=(const drawing_score& o) const { return !(o < *this); }
};

drawing_score score_of(const model_diagram& d) {
  drawing_metrics m = measure_drawing(diagram_of_model(d, ""));
  // A flow that leaves the diagram is drawn to the frame's edge: a boundary
  // point inside the frame reads as a flow ending in the middle of the page.
  int inner_boundaries = 0;
  for (const model_object& o : d.objects) {
    if (o.kind != model_kind::boundary || !o.at) continue;
    inner_boundaries +=
        o.at->x != 0 && o.at->x != kFrameWidth && o.at->y != 0 && o.at->y != kFrameHeight;
  }
  // A name not plainly nearest its own line is still read by its own line
  // more often than not: it weighs one crossing, not two.
  return {m.crossings + 2 * static_cast<int>(m.collisions.size()) - m.unclear_names +
              kBlockingWeight * m.blocking + static_cast<int>(m.detours.size()) +
              kInnerBoundaryWeight * inner_boundaries,
          m.crossings};
}

// A finished drawing, its faults, and the flows whose names the layout
// placed in it.
struct finished_drawing {
  drawing_score score;
  model_diagram drawing;
  std::set<int> named;
};

bool lay_out_once(const model_diagram& d, int attempt, bool anything_pinned, bool pins_in_graph,
                  double name_room, const flows_joining& joining,
                  std::vector<finished_drawing>& finished, std::string& problem,
                  const std::map<std::string, model_point>* star = nullptr);
bool star_of(const model_diagram& d, std::map<std::string, model_point>& star);
std::string does_not_fit(const model_diagram& d);
bool lay_out_attempts(model_diagram& d, bool anything_pinned, const flows_joining& joining,
                      std::string& problem);

}  // namespace

int process_radius_for(const std::string& name) {
  for (int r = 400; r < 2000; r += 50) {
    std::vector<std::string> lines = split_name(name.c_str(), process_name_limit(r));
    int n = static_cast<int>(lines.size());
    if (n > 3 || !splits_between_words(lines)) continue;
    // The number label above the name and the name's lines, inside the circle:
    // the widest line fits the chord at the block's top or bottom.
    double half_block = (n + 1) * kNameLeading / 2.0;
    if (half_block >= r) continue;
    double chord = 2.0 * std::sqrt(double(r) * r - half_block * half_block);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, text_width(l));
    if (widest + 60 <= chord) return r;
  }
  return 2000;
}

model_point box_size_for(const std::string& name) {
  for (int w = 500; w < 3000; w += 50) {
    std::vector<std::string> lines = split_name(name.c_str(), box_name_limit(w));
    if (lines.size() > 3 || !splits_between_words(lines)) continue;
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, text_width(l));
    if (widest + 80 > 2 * w) continue;
    int h = round_up(static_cast<int>(lines.size()) * kNameLeading / 2 + 100, 50);
    return {w, std::max(h, 250)};
  }
  return {3000, 400};
}

namespace {

bool lay_out_drawing(model_diagram& d, model_error& problem, const model_diagram* earlier);

// The route points the layout added, numbered after the model's own in the
// order of the flows that pass them and written before everything else, as
// the earlier drawing numbers the bends it keeps: the same drawing gives
// the same bytes whichever way it was reached.
void number_own_splitters(model_diagram& d, const std::set<std::string>& models_own) {
  std::map<std::string, model_object> own;
  new_splitters numbers;
  std::vector<model_object> rest;
  for (model_object& o : d.objects) {
    if (o.kind == model_kind::splitter && !models_own.count(o.id)) {
      own.emplace(o.id, std::move(o));
    } else {
      if (o.kind == model_kind::splitter) numbers.take(o.number);
      rest.push_back(std::move(o));
    }
  }
  if (own.empty()) {
    d.objects = std::move(rest);
    return;
  }
  std::vector<model_object> numbered;
  std::map<std::string, std::string> renamed;
  for (model_object& f : rest) {
    if (!f.is_flow()) continue;
    for (std::string& r : f.via) {
      auto found = own.find(r);
      if (found == own.end()) continue;
      auto done = renamed.find(r);
      if (done == renamed.end()) {
        model_object point = found->second;
        model_object fresh = numbers.make(point.at.value_or(model_point{}));
        point.number = fresh.number;
        point.id = fresh.id;
        done = renamed.emplace(r, point.id).first;
        numbered.push_back(std::move(point));
      }
      r = done->second;
    }
  }
  numbered.insert(numbered.end(), std::make_move_iterator(rest.begin()),
                  std::make_move_iterator(rest.end()));
  d.objects = std::move(numbered);
}

}  // namespace

std::optional<model_error> lay_out(model_diagram& d, const model_diagram* earlier) {
  std::set<std::string> models_own;
  for (const model_object& o : d.objects) {
    if (o.kind == model_kind::splitter) models_own.insert(o.id);
  }
  model_error problem{d.line, 1, ""};
  if (!lay_out_drawing(d, problem, earlier)) return problem;
  number_own_splitters(d, models_own);
  return std::nullopt;
}

namespace {

bool lay_out_drawing(model_diagram& d, model_error& problem, const model_diagram* earlier) {
  // Sizes first: the layout keeps shapes of these sizes apart.
  for (model_object& o : d.objects) {
    if (o.kind == model_kind::process && !o.radius) o.radius = process_radius_for(o.name);
    if ((o.kind == model_kind::external || o.kind == model_kind::store) && !o.size) {
      o.size = box_size_for(o.name);
    }
  }
  bool anything_open = false, anything_pinned = false;
  for (const model_object& o : d.objects) {
    if (o.is_flow())
      anything_open |= !o.label;
    else if (o.kind != model_kind::note)
      (o.at ? anything_pinned : anything_open) = true;
    else
      anything_open |= !o.at;
  }
  if (!anything_open) return true;

  // Two flows between the same two objects bend apart through a splitter
  // each, placed where their names go.
  flows_joining joining;
  for (const model_object& o : d.objects) {
    if (o.is_flow() && o.via.empty()) ++joining[std::minmax(o.from, o.to)];
  }

  // What the analyst placed must be inside the frame.
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at) continue;
    if (!inside_frame(o.at->x, o.at->y)) {
      problem.line = o.line;
      problem.column = o.at_column;
      problem.message = std::string(keyword_of(o.kind)) + " " + (o.id.empty() ? o.name : o.id) +
                        " (line " + std::to_string(o.line) + ") lies outside the frame: at " +
                        std::to_string(o.at->x) + " " + std::to_string(o.at->y) +
                        ", where the frame is 0 to " + std::to_string(kFrameWidth) + " by 0 to " +
                        std::to_string(kFrameHeight);
      return false;
    }
  }

  // A drawing an earlier run made is kept where it holds: its shapes stay
  // where they were (what the layout chose for flows, names and new shapes
  // is chosen again), so a small edit of the model moves little. When that
  // cannot be drawn, or reads worse than a drawing made afresh, the diagram
  // is laid out afresh: edit after edit, the drawing must not decay.
  if (earlier != nullptr) {
    model_diagram kept = d;
    if (keep_earlier_drawing(kept, *earlier)) {
      bool open = false;
      for (const model_object& o : kept.objects) {
        open |= o.is_flow() ? !o.label : !o.at;
      }
      if (!open) {
        d = std::move(kept);
        return true;
      }
      std::string ignored;
      if (lay_out_attempts(kept, true, joining, ignored)) {
        // A kept drawing without a fault cannot be beaten.
        drawing_score kept_score = score_of(kept);
        model_diagram fresh = d;
        if (kept_score.faults == 0 || !lay_out_attempts(fresh, anything_pinned, joining, ignored) ||
            !(score_of(fresh) < kept_score))
          fresh = std::move(kept);
        d = std::move(fresh);
        return true;
      }
    }
  }
  return lay_out_attempts(d, anything_pinned, joining, problem.message);
}

}  // namespace

namespace {

// The share of the room inside the margin that the shapes and the flow
// names (at `name_room` of their size) cover, each with Graphviz's gap
// around it.
double crowding(const model_diagram& d, double name_room) {
  constexpr double kGap = kNodeSepPoints * kUnitsPerPoint;
  double covered = 0;
  for (const model_object& o : d.objects) {
    if (!o.is_shape() && !o.is_flow()) continue;
    shape_size s = o.is_shape() ? size_of(o) : yielded(name_node_size(o.name), name_room);
    covered += (s.width + kGap) * (s.height + kGap);
  }
  return covered / ((kFrameWidth - 2.0 * kFrameMargin) * (kFrameHeight - 2.0 * kFrameMargin));
}

// On the gallery's diagrams no try settled with more than 0.66 of the room
// covered (`crowding`), and every try above 0.69 failed.
constexpr double kNeverSettles = 0.7;

// A drawing that cannot be brought into the frame with its shapes apart is
// laid out again from other starting points and with Graphviz's other ways
// of removing overlaps; the same model always takes the same attempts, and
// each starts from the model, never from a failed attempt's positions. A
// drawing with crossing lines or collisions is tried a few more times, and
// the one with the fewest faults kept.
bool lay_out_attempts(model_diagram& d, bool anything_pinned, const flows_joining& joining,
                      std::string& problem) {
  // Shapes whose boxes alone would cover most of the frame cannot be drawn
  // apart with room for their lines: said at once, not after every attempt.
  double covered = 0;
  for (const model_object& o : d.objects) {
    if (!o.is_shape()) continue;
    shape_size s = size_of(o);
    covered += s.width * s.height;
  }
  if (covered > 0.6 * kFrameWidth * kFrameHeight) {
    problem = does_not_fit(d);
    return false;
  }
  constexpr int kDrawingsCompared = 16;
  // The finished drawings with the fewest faults, the first of equals first:
  // the names of each are placed again with more care than every try could
  // afford, and that can change which is best (a fan of parallel flows
  // crosses nothing but its names need the careful placement).
  constexpr std::size_t kDrawingsPolished = 3;
  std::vector<finished_drawing> kept;
  int drawings = 0;
  std::string why;
  // When few drawings keep the shapes and every flow name apart (long names
  // on many flows), the names yield step by step: the shapes are kept apart
  // with less room for the names, which are placed afterwards where they
  // find it, until enough drawings have been compared. Drawings from room
  // for half the names or less differ most by chance, so several are
  // compared. Only a drawing whose shapes themselves cannot be apart does
  // not fit.
  static constexpr double kNameRooms[] = {1.0, 0.75, 0.6, 0.5, 0.4, 0.3, 0.15, 0.0};
  constexpr int kAttemptsNamesYield = 4;  // for each smaller room
  constexpr int kDrawingsBeforeYielding = 8;
  // With pins, every other drawing has Graphviz lay the free shapes out
  // around them, and the others lay the free shapes out on their own and
  // put the pins in afterwards: neither kind reads better on every diagram,
  // and a pin in the middle of a crowded diagram may leave the first kind
  // no drawing that fits.
  int ways = anything_pinned ? 2 : 1;
  auto flawless = [&] { return !kept.empty() && kept.front().score.faults == 0; };
  auto keep = [&](std::vector<finished_drawing>& finished) {
    for (finished_drawing& f : finished) {
      auto after = std::upper_bound(
          kept.begin(), kept.end(), f.score,
          [](const drawing_score& score, const finished_drawing& k) { return score < k.score; });
      if (std::size_t(after - kept.begin()) >= kDrawingsPolished) continue;
      kept.insert(after, std::move(f));
      if (kept.size() > kDrawingsPolished) kept.pop_back();
    }
  };
  // The drawings to try, in the order compared. A star (a context diagram)
  // is first drawn as a hand would draw it (`star_places`); Graphviz's
  // drawings follow and may still read better.
  struct planned {
    int attempt;
    bool pins_in_graph;
    double name_room;
    bool first_of_room;  // of a smaller room than the one before
  };
  std::vector<planned> plan;
  std::map<std::string, model_point> star;
  bool drawn_as_star = star_of(d, star);
  if (drawn_as_star) plan.push_back({0, true, 1.0, false});
  int first_attempt = 0;  // each room starts where the one before stopped
  for (double name_room : kNameRooms) {
    int attempts = name_room == 1 ? kAttempts : kAttemptsNamesYield;
    // A room too crowded for any try to settle is left out; the rooms
    // after it keep their own tries, so the drawings found are the same.
    bool hopeless = name_room > 0 && crowding(d, name_room) > kNeverSettles;
    for (int r = 0; r < attempts * ways && !hopeless; ++r)
      plan.push_back({(first_attempt + r / ways) % kAttempts, r % ways == 0, name_room, r == 0});
    first_attempt += attempts;
  }
  // Tried side by side, and compared in the plan's order: the drawings
  // compared, and so the one kept, are those of trying them one by one.
  struct tried {
    bool drawn = false;
    std::vector<finished_drawing> finished;
    std::string why;
  };
  std::vector<tried> tries(plan.size());
  auto try_one = [&](std::size_t k) {
    const planned& p = plan[k];
    bool as_star = drawn_as_star && k == 0;
    tries[k].drawn =
        lay_out_once(d, p.attempt, as_star ? false : anything_pinned, p.pins_in_graph, p.name_room,
                     joining, tries[k].finished, tries[k].why, as_star ? &star : nullptr);
  };
  auto compare = [&](std::size_t k) {
    bool as_star = drawn_as_star && k == 0;
    if (!as_star) {
      if (flawless() || drawings >= kDrawingsCompared) return false;
      if (plan[k].first_of_room && plan[k].name_room < 1 && drawings >= kDrawingsBeforeYielding)
        return false;
    }
    why = std::move(tries[k].why);
    if (tries[k].drawn) {
      ++drawings;
      keep(tries[k].finished);
    }
    tries[k] = tried{};
    return true;
  };
  run_ahead(plan.size(), layout_threads(), try_one, compare);
  if (kept.empty()) {
    problem = why;
    return false;
  }
  // The names of the best few placed with care, side by side.
  std::vector<finished_drawing> polished(kept.size());
  run_ahead(
      kept.size(), layout_threads(),
      [&](std::size_t k) {
        polished[k] = kept[k];
        place_names(polished[k].drawing, polished[k].named, true);
        polished[k].score = score_of(polished[k].drawing);
      },
      [](std::size_t) { return true; });
  std::optional<finished_drawing> best;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    finished_drawing& better = polished[k].score <= kept[k].score ? polished[k] : kept[k];
    if (!best || better.score < best->score) best = std::move(better);
  }
  d = std::move(best->drawing);
  return true;
}

}  // namespace

namespace {

// Graphviz's drawing of a diagram: a node for each shape, note and flow
// name, in the order they were made. A node is known by its place in
// `made`, so that what was read from Graphviz outlives its graph.
struct graph_nodes {
  std::map<std::string, std::size_t> by_id;                   // shapes and points
  std::vector<std::pair<model_object*, std::size_t>> labels;  // notes and flow names
  std::vector<Agnode_t*> made;                                // while the graph lasts
  std::map<std::size_t, model_point> pinned;                  // the analyst's places
  bool pins_in_graph = true;                                  // Graphviz is given them
};

// Step 1: the graph of the diagram, laid out by dot (`ranked`) or neato.
void draw_graph(graphviz_graph& graph, graph_nodes& nodes, model_diagram& d, int attempt,
                bool ranked) {
  static const char* const kOverlapModes[] = {"false", "scalexy", "compress"};
  Agraph_t* g = graph.get();
  set(g, "overlap", kOverlapModes[attempt % 3]);
  set(g, "sep", "+" + std::to_string(kNodeSepPoints));
  set(g, "splines", "false");
  set(g, "start", std::to_string(7 + attempt));  // fixed seeds: the same model, the same files
  set(g, "mode", "major");
  int anonymous = 0;
  auto node = [&](const std::string& key, const shape_size& s, const char* shape) {
    Agnode_t* n = agnode(g, const_cast<char*>(key.c_str()), 1);
    std::size_t made = nodes.made.size();
    nodes.made.push_back(n);
    set(n, "shape", shape);
    set(n, "fixedsize", "true");
    set(n, "width", number_text(s.width / kUnitsPerInch));
    set(n, "height", number_text(s.height / kUnitsPerInch));
    set(n, "label", "");
    return made;
  };
  auto pin = [&](std::size_t made, const model_point& p) {
    nodes.pinned[made] = p;
    Agnode_t* n = nodes.made[made];
    if (!nodes.pins_in_graph) return;
    // neato reads a position in inches.
    set(n, "pos",
        number_text(p.x / kUnitsPerInch) + "," + number_text((kFrameHeight - p.y) / kUnitsPerInch) +
            "!");
    set(n, "pin", "true");
  };
  for (model_object& o : d.objects) {
    if (o.is_flow()) continue;
    std::string key =
        o.kind == model_kind::note ? "note " + std::to_string(anonymous++) : "o " + o.id;
    shape_size s = size_of(o);
    if (o.kind == model_kind::note) {
      // Placed anywhere inside the margin, a note keeps the lines it has at
      // the margin: a line that fits there fits wherever it ends inside.
      model_point b = note_block(o.name, o.at ? o.at->x : kFrameMargin);
      s = {double(b.x), double(b.y)};
    }
    std::size_t n = node(key, s, o.kind == model_kind::process ? "circle" : "box");
    if (o.at && o.kind == model_kind::note) {
      pin(n, {o.at->x + static_cast<int>(s.width / 2), o.at->y});  // a note's x is its left end
    } else if (o.at) {
      pin(n, *o.at);
    }
    if (o.kind != model_kind::note)
      nodes.by_id[o.id] = n;
    else
      nodes.labels.push_back({&o, n});
  }
  for (model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    std::size_t named = node("name " + std::to_string(anonymous++), name_node_size(o.name), "box");
    Agnode_t* l = nodes.made[named];
    std::vector<Agnode_t*> chain{nodes.made[nodes.by_id.at(o.from)]};
    for (const std::string& r : o.via) chain.push_back(nodes.made[nodes.by_id.at(r)]);
    chain.push_back(nodes.made[nodes.by_id.at(o.to)]);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      if (chain.size() == 2) {
        agedge(g, chain[0], l, nullptr, 1);
        agedge(g, l, chain[1], nullptr, 1);
      } else {
        agedge(g, chain[i], chain[i + 1], nullptr, 1);
      }
    }
    if (chain.size() > 2) agedge(g, chain[chain.size() / 2], l, nullptr, 1);
    nodes.labels.push_back({&o, named});
  }
  if (ranked) {
    set(g, "rankdir", "LR");
    set(g, "nodesep", "0.3");
    set(g, "ranksep", "0.4");
  }
  graph.lay_out(ranked ? "dot" : "neato");
}

// The nodes' places in diagram units (y downwards) and sizes, in the order
// they were made.
struct node_places {
  std::vector<model_point> at;
  std::vector<shape_size> sizes;
  std::vector<bool> fixed;
};

// Step 2: Graphviz's places, back in diagram units.
node_places read_places(const graph_nodes& nodes) {
  node_places p;
  for (std::size_t k = 0; k < nodes.made.size(); ++k) {
    Agnode_t* n = nodes.made[k];
    p.at.push_back({static_cast<int>(std::lround(ND_coord(n).x * kUnitsPerPoint)),
                    static_cast<int>(std::lround(kFrameHeight - ND_coord(n).y * kUnitsPerPoint))});
    p.sizes.push_back({ND_width(n) * kUnitsPerInch, ND_height(n) * kUnitsPerInch});
    p.fixed.push_back(nodes.pinned.count(k) > 0);
  }
  // Graphviz moves its drawing about; where the analyst pinned shapes, the
  // drawing is moved back so that the first pin lies where it was placed,
  // and every pin is exactly at its place.
  for (std::size_t k = 0; k < nodes.made.size(); ++k) {
    auto pin = nodes.pinned.find(k);
    if (!nodes.pins_in_graph || pin == nodes.pinned.end()) continue;
    model_point moved{pin->second.x - p.at[k].x, pin->second.y - p.at[k].y};
    for (model_point& q : p.at) {
      q.x += moved.x;
      q.y += moved.y;
    }
    break;
  }
  for (const auto& [n, at] : nodes.pinned) p.at[n] = at;
  return p;
}

// Step 3: the shapes the analyst placed stay; everything else is brought
// into the frame around them. A drawing of its own (`centre`: no pins, or
// pins put in after Graphviz drew the rest) is first moved to the frame's
// middle; with pins given to Graphviz its coordinates are the frame's
// already.
// Graphviz spreads shapes until none overlaps, often wider than the frame:
// the free places are brought closer to the middle, each direction on its
// own, as far as needed to fit.
void fit_into_frame(node_places& p, bool centre) {
  double room_x = kFrameWidth - 2.0 * kFrameMargin, room_y = kFrameHeight - 2.0 * kFrameMargin;
  double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0;
  if (centre) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t i = 0; i < p.at.size(); ++i) {
      if (p.fixed[i]) continue;
      x0 = std::min(x0, p.at[i].x - p.sizes[i].width / 2);
      x1 = std::max(x1, p.at[i].x + p.sizes[i].width / 2);
      y0 = std::min(y0, p.at[i].y - p.sizes[i].height / 2);
      y1 = std::max(y1, p.at[i].y + p.sizes[i].height / 2);
    }
    double dx = cx - (x0 + x1) / 2, dy = cy - (y0 + y1) / 2;
    for (std::size_t i = 0; i < p.at.size(); ++i) {
      if (p.fixed[i]) continue;
      p.at[i].x = static_cast<int>(std::lround(p.at[i].x + dx));
      p.at[i].y = static_cast<int>(std::lround(p.at[i].y + dy));
    }
  }
  double sx = 1.0, sy = 1.0;
  for (std::size_t i = 0; i < p.at.size(); ++i) {
    if (p.fixed[i]) continue;
    const model_point& q = p.at[i];
    double half_w = p.sizes[i].width / 2, half_h = p.sizes[i].height / 2;
    if (std::abs(q.x - cx) > 1) sx = std::min(sx, (room_x / 2 - half_w) / std::abs(q.x - cx));
    if (std::abs(q.y - cy) > 1) sy = std::min(sy, (room_y / 2 - half_h) / std::abs(q.y - cy));
  }
  sx = std::max(sx, 0.0);
  sy = std::max(sy, 0.0);
  for (std::size_t i = 0; i < p.at.size(); ++i) {
    if (p.fixed[i]) continue;
    p.at[i].x = static_cast<int>(std::lround(cx + (p.at[i].x - cx) * sx));
    p.at[i].y = static_cast<int>(std::lround(cy + (p.at[i].y - cy) * sy));
  }
}

// Step 4: shapes apart and off the lines they do not end at; a crowded
// drawing may use half the margin. False when the shapes cannot be apart.
bool settle(node_places& p, const model_diagram& d, const graph_nodes& nodes, double name_room,
            const flows_joining& joining) {
  if (name_room < 1) {
    // The flow names take part of their room here (at least a point's);
    // they are placed later, where they find room.
    node_places smaller = p;
    for (const auto& [o, n] : nodes.labels) {
      if (!o->is_flow()) continue;
      smaller.sizes[n] = yielded(smaller.sizes[n], name_room);
    }
    if (!settle(smaller, d, nodes, 1.0, joining)) return false;
    p.at = smaller.at;
    return true;
  }
  double room_x = kFrameWidth - 2.0 * kFrameMargin, room_y = kFrameHeight - 2.0 * kFrameMargin;
  auto place_of = [&](const std::string& id) { return nodes.by_id.at(id); };
  // The lines the drawing will have (shape to shape, through splitters) and
  // the shapes they must keep clear of.
  std::vector<placed_line> drawn;
  std::vector<bool> obstacle(p.at.size(), false);
  for (const model_object& o : d.objects) {
    if (o.is_shape()) {
      obstacle[place_of(o.id)] = true;
    }
  }
  for (const model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    std::vector<std::string> chain{o.from};
    chain.insert(chain.end(), o.via.begin(), o.via.end());
    chain.push_back(o.to);
    auto joined = joining.find(std::minmax(o.from, o.to));
    int flows = o.via.empty() && joined != joining.end() ? joined->second : 1;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      drawn.push_back({place_of(chain[i]), place_of(chain[i + 1]), flows});
    }
  }
  if (settle_apart(p.at, p.sizes, p.fixed, drawn, obstacle, room_x, room_y) ||
      settle_apart(p.at, p.sizes, p.fixed, drawn, obstacle, room_x + kFrameMargin,
                   room_y + kFrameMargin)) {
    return true;
  }
  // Lines that cannot all keep clear are left to the reader rather than fail
  // the drawing: shapes apart is what must hold.
  std::vector<placed_line> none;
  return settle_apart(p.at, p.sizes, p.fixed, none, obstacle, room_x + kFrameMargin,
                      room_y + kFrameMargin);
}

// How far each direction is to be stretched for the shapes to span most of
// the room (less for a few shapes); false when there is nothing to spread.
bool wanted_stretch(const node_places& p, const model_diagram& d, const graph_nodes& nodes,
                    double& kx, double& ky) {
  double room_x = kFrameWidth - 2.0 * kFrameMargin, room_y = kFrameHeight - 2.0 * kFrameMargin;
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;      // the shapes' box
  double cx0 = 1e9, cy0 = 1e9, cx1 = -1e9, cy1 = -1e9;  // their centres' box
  int shapes = 0, free_shapes = 0;
  for (const model_object& o : d.objects) {
    if (!o.is_shape()) continue;
    std::size_t i = nodes.by_id.at(o.id);
    ++shapes;
    // Only the free shapes move: they are to span the room, wherever the
    // pins are.
    if (p.fixed[i]) continue;
    ++free_shapes;
    // The shapes as drawn, not the room kept around them for names.
    shape_size drawn = size_of(o);
    x0 = std::min(x0, p.at[i].x - drawn.width / 2);
    x1 = std::max(x1, p.at[i].x + drawn.width / 2);
    y0 = std::min(y0, p.at[i].y - drawn.height / 2);
    y1 = std::max(y1, p.at[i].y + drawn.height / 2);
    cx0 = std::min(cx0, double(p.at[i].x));
    cx1 = std::max(cx1, double(p.at[i].x));
    cy0 = std::min(cy0, double(p.at[i].y));
    cy1 = std::max(cy1, double(p.at[i].y));
  }
  if (free_shapes < 2) return false;
  // A few shapes (a context diagram) take the middle of the page, not all
  // of it: spread far apart they would read as unrelated.
  double width = shapes < kSpreadFrom ? kSmallSpreadWidth : kSpreadWidth;
  double height = shapes < kSpreadFrom ? kSmallSpreadHeight : kSpreadHeight;
  // Stretching moves the centres; the shapes keep their sizes, so the
  // stretch that gives the shapes' box its wanted span is found from the
  // centres' span.
  auto stretch = [](double span, double centres, double wanted) {
    if (span >= wanted || centres < 1) return 1.0;
    return std::max(1.0, (wanted - (span - centres)) / centres);
  };
  kx = stretch(x1 - x0, cx1 - cx0, width * room_x);
  ky = stretch(y1 - y0, cy1 - cy0, height * room_y);
  return true;
}

// Step 4b: a drawing of a few shapes in the middle of an empty page reads as
// a thumbnail. Once its shapes are apart, the free places are stretched,
// each direction on its own, until the shapes span most of the room or a
// node would leave it, and centred in the room; distances only grow, so
// shapes stay apart and lines cross no more than before.
void spread_over_frame(node_places& p, const model_diagram& d, const graph_nodes& nodes) {
  double room_x = kFrameWidth - 2.0 * kFrameMargin, room_y = kFrameHeight - 2.0 * kFrameMargin;
  double kx = 1, ky = 1;
  if (!wanted_stretch(p, d, nodes, kx, ky)) return;
  // Every node (names and notes too) must stay in the room: the most each
  // axis can be stretched is found by halving, the stretched drawing then
  // centred in the room. Stretching about the frame's centre alone would
  // let one node near an edge hold the whole drawing back.
  auto extent = [&](double k, bool along_x) {
    double lo = 1e18, hi = -1e18;
    for (std::size_t i = 0; i < p.at.size(); ++i) {
      if (p.fixed[i]) continue;
      double c = along_x ? p.at[i].x : p.at[i].y;
      double half = (along_x ? p.sizes[i].width : p.sizes[i].height) / 2;
      lo = std::min(lo, c * k - half);
      hi = std::max(hi, c * k + half);
    }
    return std::pair{lo, hi};
  };
  auto most = [&](double wanted, bool along_x, double room) {
    if (wanted <= 1.0) return 1.0;
    auto [lo, hi] = extent(wanted, along_x);
    if (hi - lo <= room) return wanted;
    double fits = 1.0, too_far = wanted;
    for (int step = 0; step < 30; ++step) {
      double k = (fits + too_far) / 2;
      auto [l, h] = extent(k, along_x);
      (h - l <= room ? fits : too_far) = k;
    }
    return fits;
  };
  kx = most(kx, true, room_x);
  ky = most(ky, false, room_y);
  auto [left, right] = extent(kx, true);
  auto [top, bottom] = extent(ky, false);
  double shift_x = kx > 1.0 ? kFrameMargin + (room_x - (right - left)) / 2 - left : 0;
  double shift_y = ky > 1.0 ? kFrameMargin + (room_y - (bottom - top)) / 2 - top : 0;
  for (std::size_t i = 0; i < p.at.size(); ++i) {
    if (p.fixed[i]) continue;
    model_point& q = p.at[i];
    if (kx > 1.0) q.x = static_cast<int>(std::lround(q.x * kx + shift_x));
    if (ky > 1.0) q.y = static_cast<int>(std::lround(q.y * ky + shift_y));
  }
}

// A star's places (`star_places`), spread as wide as a drawing of as many
// shapes, short of the margin; a few shapes keep nearer the middle, but
// with room for the names of their flows between them.
bool star_of(const model_diagram& d, std::map<std::string, model_point>& star) {
  int shapes = 0;
  for (const model_object& o : d.objects) shapes += o.is_shape();
  double spread = shapes < kSpreadFrom ? kSmallStarSpread : 1.0;
  double half_width = spread * (kFrameWidth / 2.0 - kFrameMargin) - kStarEdgeGap;
  double half_height = spread * (kFrameHeight / 2.0 - kFrameMargin) - kStarEdgeGap;
  return star_places(d, half_width, half_height, star);
}

// Step 3 of a star: its shapes where `star_places` put them, each flow's
// name at its line's middle.
void take_star_places(node_places& p, const graph_nodes& nodes,
                      const std::map<std::string, model_point>& star) {
  for (const auto& [id, at] : star) p.at[nodes.by_id.at(id)] = at;
  for (const auto& [o, n] : nodes.labels) {
    const model_point& a = star.at(o->from);
    const model_point& b = star.at(o->to);
    p.at[n] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  }
}

// Step 5: the places into the diagram: shapes and notes where they settled,
// flow names where Graphviz put them, and for two flows between the same two
// objects a splitter each, just under its name. Returns the flows whose
// names the layout places (by statement line) and the splitters it added.
std::set<int> take_places(model_diagram& d, const node_places& p, const graph_nodes& nodes,
                          const flows_joining& joining, std::set<std::string>& added_splitters) {
  for (model_object& o : d.objects) {
    if (o.is_flow() || o.kind == model_kind::note || o.at) continue;
    o.at = p.at[nodes.by_id.at(o.id)];
  }
  std::vector<model_object> added;
  std::set<int> chosen;
  new_splitters numbers(d);
  for (const auto& [o, n] : nodes.labels) {
    model_point at = p.at[n];
    const shape_size& size = p.sizes[n];
    if (!o->is_flow()) {
      if (!o->at) o->at = model_point{at.x - static_cast<int>(size.width / 2), at.y};
      continue;
    }
    if (o->label) continue;
    chosen.insert(o->line);
    const model_object* a = d.find(o->from);
    const model_object* b = d.find(o->to);
    model_point pa = a->at.value_or(model_point{}), pb = b->at.value_or(model_point{});
    model_point middle{flow_name_midpoint(pa.x, pb.x), flow_name_midpoint(pa.y, pb.y)};
    o->label = model_point{at.x - middle.x, at.y - middle.y};
    auto joined = joining.find(std::minmax(o->from, o->to));
    if (o->via.empty() && joined != joining.end() && joined->second > 1) {
      model_object r = numbers.make(model_point{at.x, at.y + static_cast<int>(size.height / 2)});
      o->via.push_back(r.id);
      added.push_back(r);
      added_splitters.insert(r.id);
    }
  }
  // Splitters go before the flows, as the reader needs.
  d.objects.insert(d.objects.begin(), added.begin(), added.end());
  return chosen;
}

std::string does_not_fit(const model_diagram& d) {
  int shapes = 0;
  for (const model_object& o : d.objects) {
    shapes += o.is_shape();
  }
  // Flow names yield before this is said: only the shapes themselves do not
  // fit, and positions would not make room for them.
  return "diagram " + d.number + " does not fit the frame: its " + std::to_string(shapes) +
         " processes, externals and stores need more room than " + std::to_string(kFrameWidth) +
         " by " + std::to_string(kFrameHeight) +
         " units; split it into levels (move a group of processes into a child diagram)";
}

// What lies outside the frame in a finished drawing, said as the analyst
// reads it; empty when everything is inside.
std::string outside_the_frame(const model_diagram& d) {
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at || inside_frame(o.at->x, o.at->y)) continue;
    return "diagram " + d.number + ": " + std::string(keyword_of(o.kind)) + " " + o.id +
           " would lie outside the frame at " + std::to_string(o.at->x) + " " +
           std::to_string(o.at->y);
  }
  return "";
}

// One drawing of the diagram, in steps, each on the copy it is given.
bool lay_out_once(const model_diagram& model, int attempt, bool anything_pinned, bool pins_in_graph,
                  double name_room, const flows_joining& joining,
                  std::vector<finished_drawing>& finished, std::string& problem,
                  const std::map<std::string, model_point>* star) {
  model_diagram d = model;
  // Without pins the first drawing is dot's: its ranks make the flows read
  // one way, left to right across the landscape frame. Pins need neato.
  bool ranked = !anything_pinned && attempt == 0;
  graph_nodes nodes;
  nodes.pins_in_graph = pins_in_graph;
  node_places places;
  {
    // Graphviz keeps state of its own across layouts (its random numbers,
    // its errors): drawings tried side by side take turns with it.
    static std::mutex graphviz_in_use;
    std::lock_guard<std::mutex> one_at_a_time(graphviz_in_use);
    graphviz_graph graph(ranked);
    draw_graph(graph, nodes, d, attempt, ranked);
    places = read_places(nodes);
    nodes.made.clear();  // they go with the graph
  }
  if (star) {
    take_star_places(places, nodes, *star);
  } else {
    // Drawn without its pins, the rest is centred as a drawing without pins
    // is. With every shape pinned (an edit kept around the drawing before)
    // only names are free, and they are placed along their lines later.
    bool free_shapes = false;
    for (const model_object& o : d.objects) free_shapes = free_shapes || (o.is_shape() && !o.at);
    fit_into_frame(places, !anything_pinned || (!pins_in_graph && free_shapes));
    if (!settle(places, d, nodes, name_room, joining)) {
      problem = does_not_fit(d);
      return false;
    }
    if (!anything_pinned) {
      spread_over_frame(places, d, nodes);
    } else {
      // The free shapes take the frame around the pins, not a corner of it;
      // spread past a pin they are settled apart from it again.
      node_places before = places;
      spread_over_frame(places, d, nodes);
      if (!settle(places, d, nodes, name_room, joining)) places = std::move(before);
    }
  }
  std::set<std::string> open_boundaries;
  for (const model_object& o : d.objects) {
    if (o.kind == model_kind::boundary && !o.at) open_boundaries.insert(o.id);
  }
  std::set<std::string> movable;
  std::set<int> chosen = take_places(d, places, nodes, joining, movable);
  // Step 6: bends where arrowheads would meet or lines cross shapes; then
  // the names, against the lines as drawn. Each drawing is finished in up
  // to six ways: boundary points where Graphviz put them or on the frame's
  // edges (`place_boundaries_on_edges`), flows between the same two shapes
  // as Graphviz placed their names, fanned out from the bisector or on
  // rails (`fan_parallel_flows`; a star's on hub rails). A way that leaves
  // a shape or point outside the frame is no drawing.
  bool parallel_flows = false;
  for (const auto& [ends, flows] : joining) parallel_flows = parallel_flows || flows > 1;
  std::vector<std::optional<fan_shape>> fans{std::nullopt};
  if (parallel_flows)
    fans.insert(fans.end(), {fan_shape::bisector, star ? fan_shape::hub_rails : fan_shape::rails});
  for (bool on_edges : {true, false}) {
    if (!on_edges && open_boundaries.empty()) continue;
    for (std::optional<fan_shape> fan : fans) {
      model_diagram trial = d;
      std::set<std::string> trial_movable = movable;
      if (on_edges) place_boundaries_on_edges(trial, open_boundaries);
      if (fan) fan_parallel_flows(trial, trial_movable, *fan);
      bend_flows_clear(trial, trial_movable);
      place_names(trial, chosen);
      std::string outside = outside_the_frame(trial);
      if (!outside.empty()) {
        problem = outside;
        continue;
      }
      drawing_score score = score_of(trial);
      finished.push_back({score, std::move(trial), chosen});
    }
  }
  return !finished.empty();
}

}  // namespace
