#include "sa/layout/layout.h"

#include <graphviz/cgraph.h>
#include <graphviz/gvc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/plane.h"
#include "sa/layout/drawing_metrics.h"
#include "sa/layout/earlier_drawing.h"
#include "sa/layout/flow_bends.h"
#include "sa/layout/flow_path.h"
#include "sa/project/project.h"

namespace {

// Graphviz works in points; a point is this many diagram units.
constexpr double kUnitsPerPoint = 10.0;
constexpr double kUnitsPerInch = 72.0 * kUnitsPerPoint;

int round_up(int v, int step) { return (v + step - 1) / step * step; }

// The box a flow's name takes: as wide as its widest line, one leading a line.
model_point name_box(const std::string& name) {
  std::vector<std::string> lines = split_name(name.c_str(), kFlowNameLimit);
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return {w, static_cast<int>(lines.size()) * kNameLeading};
}

// The block a note's lines take with its left end at x: TOLVEX splits a
// note where the frame ends.
model_point note_block(const std::string& name, int x) {
  std::vector<std::string> lines = split_name(name.c_str(), note_name_limit(x));
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return {w, static_cast<int>(lines.size()) * kNameLeading};
}

std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

struct shape_size {
  double width, height;  // whole, in diagram units
};

shape_size size_of(const model_object& o) {
  switch (o.kind) {
    case model_kind::process: {
      double d = 2.0 * o.radius.value_or(400);
      return {d, d};
    }
    case model_kind::external:
    case model_kind::store: {
      model_point s = o.size.value_or(model_point{500, 250});
      return {2.0 * s.x, 2.0 * s.y};
    }
    default:
      return {60, 60};
  }
}

constexpr int kAttempts = 24;

// How far a drawing falls short: its crossing lines and, weighing more, its
// collisions (shapes over each other, lines through shapes, names over
// shapes or crossed or nearer another line, arrowheads on one spot), as the
// drawing's reader would count them.
int drawing_faults(const model_diagram& d) {
  drawing_metrics m = measure_drawing(diagram_of_model(d, ""));
  return m.crossings + 3 * static_cast<int>(m.collisions.size());
}

bool lay_out_once(model_diagram& d, int attempt, bool anything_pinned,
                  std::map<std::pair<std::string, std::string>, int>& joining,
                  std::string& problem);
bool lay_out_attempts(model_diagram& d, bool anything_pinned,
                      std::map<std::pair<std::string, std::string>, int>& joining,
                      std::string& problem);

// Pushes shapes that the compression brought over each other apart, along
// the direction they overlap least, and keeps every shape inside the frame's
// room; true once no two overlap (each taken as its bounding box, with a gap).
// The shapes are taken in the order they were made, never by address, so the
// same model gives the same drawing on every run.
// A line as the drawing will have it: between two placed nodes.
struct placed_line {
  std::size_t a, b;
};

bool settle_apart(std::vector<model_point>& placed, const std::vector<shape_size>& sizes,
                  const std::vector<bool>& fixed, const std::vector<placed_line>& lines,
                  const std::vector<bool>& obstacle, double room_x, double room_y) {
  constexpr double kGap = 60;
  // Pushing apart settles within a few hundred rounds when it can; beyond
  // that it only swings, and the caller tries another drawing.
  constexpr int kRounds = 1000;
  std::vector<double> x, y, w, h;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    x.push_back(placed[i].x);
    y.push_back(placed[i].y);
    w.push_back(sizes[i].width);
    h.push_back(sizes[i].height);
  }
  double left = (kFrameWidth - room_x) / 2, top = (kFrameHeight - room_y) / 2;
  bool apart = false;
  for (int round = 0; round < kRounds && !apart; ++round) {
    apart = true;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        double dx = x[j] - x[i], dy = y[j] - y[i];
        double ox = (w[i] + w[j]) / 2 + kGap - std::abs(dx);
        double oy = (h[i] + h[j]) / 2 + kGap - std::abs(dy);
        if (ox <= 0 || oy <= 0) continue;
        if (fixed[i] && fixed[j]) continue;  // two places the analyst chose
        apart = false;
        // A pinned shape stays; the other one moves the whole way.
        double share_i = fixed[i] ? 0 : fixed[j] ? 1 : 0.5, share_j = 1 - share_i;
        if (ox < oy) {
          double s = (dx < 0 || (dx == 0 && i % 2)) ? -1 : 1;
          x[i] -= s * ox * share_i;
          x[j] += s * ox * share_j;
        } else {
          double s = (dy < 0 || (dy == 0 && i % 2)) ? -1 : 1;
          y[i] -= s * oy * share_i;
          y[j] += s * oy * share_j;
        }
      }
    }
    // A line keeps clear of the shapes it does not end at: the shape moves
    // off it, square to it.
    for (const placed_line& l : lines) {
      double lx = x[l.b] - x[l.a], ly = y[l.b] - y[l.a], len = std::sqrt(lx * lx + ly * ly);
      if (len < 1) continue;
      for (std::size_t k = 0; k < placed.size(); ++k) {
        if (!obstacle[k] || fixed[k] || k == l.a || k == l.b) continue;
        double t = ((x[k] - x[l.a]) * lx + (y[k] - y[l.a]) * ly) / (len * len);
        if (t <= 0 || t >= 1) continue;
        double nx = -ly / len, ny = lx / len;
        double side = (x[k] - x[l.a]) * nx + (y[k] - y[l.a]) * ny;
        double need = std::abs(nx) * w[k] / 2 + std::abs(ny) * h[k] / 2 + kGap;
        if (std::abs(side) >= need) continue;
        apart = false;
        double s = side < 0 || (side == 0 && k % 2) ? -1 : 1;
        x[k] += s * nx * (need - std::abs(side));
        y[k] += s * ny * (need - std::abs(side));
      }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      if (fixed[i]) continue;
      x[i] = std::clamp(x[i], left + w[i] / 2, left + room_x - w[i] / 2);
      y[i] = std::clamp(y[i], top + h[i] / 2, top + room_y - h[i] / 2);
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    placed[i] = {static_cast<int>(std::lround(x[i])), static_cast<int>(std::lround(y[i]))};
  }
  return apart;
}

// Graphviz's handles, released however an attempt ends.
class graphviz_graph {
 public:
  // Directed for dot's ranks (edges as the data flows), undirected for neato.
  explicit graphviz_graph(bool directed)
      : gvc_(gvContext()),
        g_(agopen(const_cast<char*>("diagram"), directed ? Agdirected : Agundirected, nullptr)) {}
  ~graphviz_graph() {
    if (laid_out_) gvFreeLayout(gvc_, g_);
    agclose(g_);
    gvFreeContext(gvc_);
  }
  graphviz_graph(const graphviz_graph&) = delete;
  graphviz_graph& operator=(const graphviz_graph&) = delete;
  Agraph_t* get() const { return g_; }
  void lay_out(const char* engine) {
    gvLayout(gvc_, g_, engine);
    laid_out_ = true;
  }

 private:
  GVC_t* gvc_;
  Agraph_t* g_;
  bool laid_out_ = false;
};

void set(void* object, const char* name, const std::string& value) {
  agsafeset(object, const_cast<char*>(name), const_cast<char*>(value.c_str()),
            const_cast<char*>(""));
}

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

bool lay_out(model_diagram& d, std::string& problem, const model_diagram* earlier) {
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
  std::map<std::pair<std::string, std::string>, int> joining;
  for (const model_object& o : d.objects) {
    if (o.is_flow() && o.via.empty()) ++joining[std::minmax(o.from, o.to)];
  }

  // What the analyst placed must be inside the frame.
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at) continue;
    if (o.at->x < 0 || o.at->x > kFrameWidth || o.at->y < 0 || o.at->y > kFrameHeight) {
      problem = std::string(keyword_of(o.kind)) + " " + (o.id.empty() ? o.name : o.id) + " (line " +
                std::to_string(o.line) + ") lies outside the frame: at " + std::to_string(o.at->x) +
                " " + std::to_string(o.at->y) + ", where the frame is 0 to " +
                std::to_string(kFrameWidth) + " by 0 to " + std::to_string(kFrameHeight);
      return false;
    }
  }

  // A drawing an earlier run made is kept where it holds: its shapes stay
  // where they were (what the layout chose for flows, names and new shapes
  // is chosen again), so a small edit of the model moves little. Only when
  // that cannot be drawn is the diagram laid out afresh.
  if (earlier != nullptr) {
    model_diagram kept = d;
    if (keep_earlier_drawing(kept, *earlier)) {
      bool open = false;
      for (const model_object& o : kept.objects) {
        open |= o.is_flow() ? !o.label : !o.at;
      }
      std::string ignored;
      if (!open || lay_out_attempts(kept, true, joining, ignored)) {
        d = std::move(kept);
        return true;
      }
    }
  }
  return lay_out_attempts(d, anything_pinned, joining, problem);
}

namespace {

// A drawing that cannot be brought into the frame with its shapes apart is
// laid out again from other starting points and with Graphviz's other ways
// of removing overlaps; the same model always takes the same attempts, and
// each starts from the model, never from a failed attempt's positions. A
// drawing with crossing lines or collisions is tried a few more times, and
// the one with the fewest faults kept.
bool lay_out_attempts(model_diagram& d, bool anything_pinned,
                      std::map<std::pair<std::string, std::string>, int>& joining,
                      std::string& problem) {
  constexpr int kDrawingsCompared = 16;
  std::optional<model_diagram> best;
  int best_faults = 0, drawings = 0;
  std::string why;
  for (int attempt = 0; attempt < kAttempts && drawings < kDrawingsCompared; ++attempt) {
    model_diagram trial = d;
    why.clear();
    if (!lay_out_once(trial, attempt, anything_pinned, joining, why)) continue;
    ++drawings;
    int faults = drawing_faults(trial);
    if (!best || faults < best_faults) {
      best = std::move(trial);
      best_faults = faults;
    }
    if (best_faults == 0) break;
  }
  if (!best) {
    problem = why;
    return false;
  }
  d = std::move(*best);
  return true;
}

}  // namespace

namespace {

using spot = plane_point;
using rect = plane_box;

// A second pass over the flow names the layout placed: each goes where it
// sits on or beside its own line, off every shape, off the names placed
// before it, crossed by no other flow's line and nearer its own line than
// any other, as close to where Graphviz put it as that allows. A name sits
// on a white ground, so its own line may run under it.
void place_names(model_diagram& d, const std::set<int>& chosen) {
  struct line_of {
    const model_object* flow;
    std::vector<spot> points;
  };
  std::vector<line_of> lines;
  std::vector<rect> shapes;
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at) continue;
    shape_size s = size_of(o);
    if (o.kind == model_kind::note) {
      model_point b = note_block(o.name, o.at->x);
      shapes.push_back({double(o.at->x), o.at->y - kNameLeading / 2.0, double(o.at->x + b.x),
                        o.at->y - kNameLeading / 2.0 + b.y});
      continue;
    }
    if (o.kind == model_kind::splitter || o.kind == model_kind::boundary) continue;
    shapes.push_back({o.at->x - s.width / 2, o.at->y - s.height / 2, o.at->x + s.width / 2,
                      o.at->y + s.height / 2});
  }
  for (const model_object& f : d.objects) {
    if (!f.is_flow()) continue;
    line_of l{&f, drawn_path(d, f)};  // as drawn: from shape edge to shape edge
    if (l.points.size() >= 2) lines.push_back(l);
  }
  std::vector<rect> placed_names;
  for (model_object& f : d.objects) {
    if (!f.is_flow() || !f.label) continue;
    model_point b = name_box(f.name);
    const model_object* a = d.find(f.from);
    const model_object* z = d.find(f.to);
    if (!a || !z || !a->at || !z->at) continue;
    spot middle{double(flow_name_midpoint(a->at->x, z->at->x)),
                double(flow_name_midpoint(a->at->y, z->at->y))};
    spot now{middle.x + f.label->x, middle.y + f.label->y};
    double hw = b.x / 2.0 + 30, hh = b.y / 2.0;
    auto box_at = [&](spot c) { return rect{c.x - hw, c.y - hh, c.x + hw, c.y + hh}; };
    if (!chosen.count(f.line)) {
      placed_names.push_back(box_at(now));
      continue;
    }
    const line_of* own = nullptr;
    for (const line_of& l : lines) {
      if (l.flow == &f) own = &l;
    }
    if (own == nullptr) continue;
    auto cost = [&](spot c) {
      rect r = box_at(c);
      double penalty = 0;
      for (const rect& s : shapes) penalty += r.meets(s) ? 1e6 : 0;
      for (const rect& n : placed_names) penalty += r.meets(n) ? 1e6 : 0;
      if (r.x0 < 0 || r.y0 < 0 || r.x1 > kFrameWidth || r.y1 > kFrameHeight) penalty += 1e6;
      double mine = 1e18, other = 1e18;
      for (const line_of& l : lines) {
        for (std::size_t i = 0; i + 1 < l.points.size(); ++i) {
          double dist = distance_to_segment(c, l.points[i], l.points[i + 1]);
          if (&l == own) {
            mine = std::min(mine, dist);
          } else {
            other = std::min(other, dist);
            if (segment_meets_box(l.points[i], l.points[i + 1], r)) penalty += 1e5;
          }
        }
      }
      if (mine >= other) penalty += 1e5;
      return penalty + mine + 0.05 * std::hypot(c.x - now.x, c.y - now.y);
    };
    spot best = now;
    double best_cost = cost(now);
    for (std::size_t i = 0; i + 1 < own->points.size(); ++i) {
      spot p = own->points[i], q = own->points[i + 1];
      double len = std::hypot(q.x - p.x, q.y - p.y);
      if (len < 1) continue;
      double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
      // From the middle outwards, so that of equal places the most central
      // wins; on the line, just beside it, and further off.
      for (int step = 0; step <= 16; ++step) {
        double t = 0.5 + (step % 2 ? 1 : -1) * 0.05 * ((step + 1) / 2);
        for (double side : {0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0}) {
          double gap = std::abs(nx) * hw + std::abs(ny) * hh + 40;
          double away = side == 0 ? 0 : (side > 0 ? 1 : -1) * (gap + (std::abs(side) - 1) * 300);
          spot c{p.x + t * (q.x - p.x) + nx * away, p.y + t * (q.y - p.y) + ny * away};
          double k = cost(c);
          if (k < best_cost) best_cost = k, best = c;
        }
      }
    }
    f.label = model_point{static_cast<int>(std::lround(best.x - middle.x)),
                          static_cast<int>(std::lround(best.y - middle.y))};
    placed_names.push_back(box_at(best));
  }
}

bool lay_out_once(model_diagram& d, int attempt, bool anything_pinned,
                  std::map<std::pair<std::string, std::string>, int>& joining,
                  std::string& problem) {
  static const char* const kOverlapModes[] = {"false", "scalexy", "compress"};
  graphviz_graph graph(!anything_pinned && attempt == 0);
  Agraph_t* g = graph.get();
  set(g, "overlap", kOverlapModes[attempt % 3]);
  set(g, "sep", "+12");
  set(g, "splines", "false");
  set(g, "start", std::to_string(7 + attempt));  // fixed seeds: the same model, the same files
  set(g, "mode", "major");
  std::map<std::string, Agnode_t*> nodes;
  std::vector<std::pair<model_object*, Agnode_t*>> labels;
  std::vector<Agnode_t*> made;
  int anonymous = 0;
  auto node = [&](const std::string& key, const shape_size& s, const char* shape) {
    Agnode_t* n = agnode(g, const_cast<char*>(key.c_str()), 1);
    made.push_back(n);
    set(n, "shape", shape);
    set(n, "fixedsize", "true");
    set(n, "width", number_text(s.width / kUnitsPerInch));
    set(n, "height", number_text(s.height / kUnitsPerInch));
    set(n, "label", "");
    return n;
  };
  std::set<const Agnode_t*> pinned_nodes;
  auto pin = [&](Agnode_t* n, const model_point& p) {
    pinned_nodes.insert(n);
    set(n, "pos",
        number_text(p.x / kUnitsPerPoint) + "," +
            number_text((kFrameHeight - p.y) / kUnitsPerPoint) + "!");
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
    Agnode_t* n = node(key, s, o.kind == model_kind::process ? "circle" : "box");
    if (o.at && o.kind == model_kind::note) {
      pin(n, {o.at->x + static_cast<int>(s.width / 2), o.at->y});  // a note's x is its left end
    } else if (o.at) {
      pin(n, *o.at);
    }
    if (o.kind != model_kind::note)
      nodes[o.id] = n;
    else
      labels.push_back({&o, n});
  }
  for (model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    model_point b = name_box(o.name);
    Agnode_t* l = node("name " + std::to_string(anonymous++), {b.x + 120.0, b.y + 80.0}, "box");
    std::vector<Agnode_t*> chain{nodes[o.from]};
    for (const std::string& r : o.via) chain.push_back(nodes[r]);
    chain.push_back(nodes[o.to]);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      if (chain.size() == 2) {
        agedge(g, chain[0], l, nullptr, 1);
        agedge(g, l, chain[1], nullptr, 1);
      } else {
        agedge(g, chain[i], chain[i + 1], nullptr, 1);
      }
    }
    if (chain.size() > 2) agedge(g, chain[chain.size() / 2], l, nullptr, 1);
    labels.push_back({&o, l});
  }
  // Without pins the first drawing is dot's: its ranks make the flows read
  // one way, left to right across the landscape frame. Pins need neato.
  bool ranked = !anything_pinned && attempt == 0;
  if (ranked) {
    set(g, "rankdir", "LR");
    set(g, "nodesep", "0.3");
    set(g, "ranksep", "0.4");
  }
  graph.lay_out(ranked ? "dot" : "neato");

  // From points back to diagram units, y downwards.
  auto position = [&](Agnode_t* n) {
    return model_point{
        static_cast<int>(std::lround(ND_coord(n).x * kUnitsPerPoint)),
        static_cast<int>(std::lround(kFrameHeight - ND_coord(n).y * kUnitsPerPoint))};
  };
  // In the order the nodes were made; `index` finds a node's place.
  std::vector<model_point> placed;
  std::vector<shape_size> sizes;
  std::map<const Agnode_t*, std::size_t> index;
  for (Agnode_t* n : made) {
    index[n] = placed.size();
    placed.push_back(position(n));
    sizes.push_back({ND_width(n) * kUnitsPerInch, ND_height(n) * kUnitsPerInch});
  }
  // The shapes the analyst placed stay; everything else is brought into the
  // frame around them. Without pins the drawing is first moved to the
  // frame's middle (with pins its coordinates are the frame's already).
  std::vector<bool> fixed(placed.size(), false);
  for (std::size_t i = 0; i < made.size(); ++i) fixed[i] = pinned_nodes.count(made[i]) > 0;
  double room_x = kFrameWidth - 2.0 * kFrameMargin, room_y = kFrameHeight - 2.0 * kFrameMargin;
  double cx = kFrameWidth / 2.0, cy = kFrameHeight / 2.0;
  if (!anything_pinned) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      x0 = std::min(x0, placed[i].x - sizes[i].width / 2);
      x1 = std::max(x1, placed[i].x + sizes[i].width / 2);
      y0 = std::min(y0, placed[i].y - sizes[i].height / 2);
      y1 = std::max(y1, placed[i].y + sizes[i].height / 2);
    }
    double dx = cx - (x0 + x1) / 2, dy = cy - (y0 + y1) / 2;
    for (model_point& p : placed) {
      p.x = static_cast<int>(std::lround(p.x + dx));
      p.y = static_cast<int>(std::lround(p.y + dy));
    }
  }
  // Graphviz spreads shapes until none overlaps, often wider than the frame:
  // the free positions are brought closer to the middle, each direction on
  // its own, as far as needed to fit.
  double sx = 1.0, sy = 1.0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (fixed[i]) continue;
    const model_point& p = placed[i];
    double half_w = sizes[i].width / 2, half_h = sizes[i].height / 2;
    if (std::abs(p.x - cx) > 1) sx = std::min(sx, (room_x / 2 - half_w) / std::abs(p.x - cx));
    if (std::abs(p.y - cy) > 1) sy = std::min(sy, (room_y / 2 - half_h) / std::abs(p.y - cy));
  }
  sx = std::max(sx, 0.0);
  sy = std::max(sy, 0.0);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (fixed[i]) continue;
    placed[i].x = static_cast<int>(std::lround(cx + (placed[i].x - cx) * sx));
    placed[i].y = static_cast<int>(std::lround(cy + (placed[i].y - cy) * sy));
  }
  // A crowded drawing may use half the margin.
  // The lines the drawing will have (shape to shape, through splitters) and
  // the shapes they must keep clear of.
  std::vector<placed_line> drawn;
  std::vector<bool> obstacle(placed.size(), false);
  for (const model_object& o : d.objects) {
    if (o.is_flow() || o.kind == model_kind::note) continue;
    if (o.kind == model_kind::process || o.kind == model_kind::external ||
        o.kind == model_kind::store) {
      obstacle[index[nodes[o.id]]] = true;
    }
  }
  for (const model_object& o : d.objects) {
    if (!o.is_flow()) continue;
    std::vector<std::string> chain{o.from};
    chain.insert(chain.end(), o.via.begin(), o.via.end());
    chain.push_back(o.to);
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
      drawn.push_back({index[nodes[chain[i]]], index[nodes[chain[i + 1]]]});
    }
  }
  bool apart = settle_apart(placed, sizes, fixed, drawn, obstacle, room_x, room_y) ||
               settle_apart(placed, sizes, fixed, drawn, obstacle, room_x + kFrameMargin,
                            room_y + kFrameMargin);
  if (!apart) {
    // Lines that cannot all keep clear are left to the reader rather than
    // fail the drawing: shapes apart is what must hold.
    std::vector<placed_line> none;
    apart = settle_apart(placed, sizes, fixed, none, obstacle, room_x + kFrameMargin,
                         room_y + kFrameMargin);
  }
  if (!apart) {
    int shapes = 0;
    for (const model_object& o : d.objects) {
      shapes += o.kind == model_kind::process || o.kind == model_kind::external ||
                o.kind == model_kind::store;
    }
    problem = "diagram " + d.number + " does not fit the frame: its " + std::to_string(shapes) +
              " processes, externals and stores and their flow names need more room than " +
              std::to_string(kFrameWidth) + " by " + std::to_string(kFrameHeight) +
              " units; give some of them positions (at X Y) or move a group of processes into "
              "a child diagram";
    return false;
  }
  for (model_object& o : d.objects) {
    if (o.is_flow() || o.kind == model_kind::note || o.at) continue;
    o.at = placed[index[nodes[o.id]]];
  }
  std::vector<model_object> added;
  std::set<int> chosen_labels;  // the flows whose names the layout places, by statement line
  int next_splitter = 1;
  std::set<int> taken;
  for (const model_object& o : d.objects) {
    if (o.kind == model_kind::splitter) taken.insert(o.number);
  }
  for (auto& [o, n] : labels) {
    model_point at = placed[index[n]];
    const shape_size& size = sizes[index[n]];
    if (!o->is_flow()) {
      if (!o->at) o->at = model_point{at.x - static_cast<int>(size.width / 2), at.y};
      continue;
    }
    if (o->label) continue;
    chosen_labels.insert(o->line);
    const model_object* a = d.find(o->from);
    const model_object* b = d.find(o->to);
    model_point pa = a->at.value_or(model_point{}), pb = b->at.value_or(model_point{});
    model_point middle{flow_name_midpoint(pa.x, pb.x), flow_name_midpoint(pa.y, pb.y)};
    o->label = model_point{at.x - middle.x, at.y - middle.y};
    if (o->via.empty() && joining[std::minmax(o->from, o->to)] > 1) {
      // The flow bends just under its name.
      while (taken.count(next_splitter)) ++next_splitter;
      model_object r;
      r.kind = model_kind::splitter;
      r.number = next_splitter;
      taken.insert(next_splitter);
      r.id = file_letter(model_kind::splitter) + std::to_string(next_splitter);
      r.at = model_point{at.x, at.y + static_cast<int>(size.height / 2)};
      o->via.push_back(r.id);
      added.push_back(r);
    }
  }
  // Splitters go before the flows, as the reader needs.
  d.objects.insert(d.objects.begin(), added.begin(), added.end());
  std::set<std::string> movable;
  for (const model_object& r : added) movable.insert(r.id);
  bend_flows_clear(d, movable);
  place_names(d, chosen_labels);
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at) continue;
    if (o.at->x < 0 || o.at->x > kFrameWidth || o.at->y < 0 || o.at->y > kFrameHeight) {
      problem = "diagram " + d.number + ": " + std::string(keyword_of(o.kind)) + " " + o.id +
                " would lie outside the frame at " + std::to_string(o.at->x) + " " +
                std::to_string(o.at->y);
    }
  }
  return problem.empty();
}

}  // namespace
