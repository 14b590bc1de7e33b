#include "sa/layout/name_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/plane.h"
#include "sa/layout/flow_path.h"
#include "sa/layout/shape_boxes.h"

namespace {

// Between a name and the frame's line: on its white ground a name at the
// edge hides the frame.
constexpr double kFrameGap = 60;

using spot = plane_point;
using rect = plane_box;

// A flow's line as drawn: from shape edge to shape edge.
struct line_of {
  const model_object* flow;
  std::vector<spot> points;
};

// A flow's name: the point its offset counts from, its half size, its line,
// where it is now, and whether the layout places it (else it stays).
struct name_of {
  model_object* flow;
  spot middle;
  double hw, hh;
  const line_of* own;
  spot now;
  bool chosen;

  rect box_at(spot c) const { return rect{c.x - hw, c.y - hh, c.x + hw, c.y + hh}; }
};

// What a name must keep off: shapes and notes, and the lines of the flows.
struct drawing_room {
  std::vector<rect> shapes;
  std::vector<line_of> lines;
};

drawing_room room_of(const model_diagram& d) {
  drawing_room room;
  for (const model_object& o : d.objects) {
    if (o.is_flow() || !o.at) continue;
    if (o.kind == model_kind::note) {
      model_point b = note_block(o.name, o.at->x);
      room.shapes.push_back({double(o.at->x), o.at->y - kNameLeading / 2.0, double(o.at->x + b.x),
                             o.at->y - kNameLeading / 2.0 + b.y});
      continue;
    }
    if (o.kind == model_kind::splitter || o.kind == model_kind::boundary) continue;
    shape_size s = size_of(o);
    room.shapes.push_back({o.at->x - s.width / 2, o.at->y - s.height / 2, o.at->x + s.width / 2,
                           o.at->y + s.height / 2});
  }
  for (const model_object& f : d.objects) {
    if (!f.is_flow()) continue;
    line_of l{&f, drawn_path(d, f)};
    if (l.points.size() >= 2) room.lines.push_back(l);
  }
  return room;
}

std::vector<name_of> names_of(model_diagram& d, const drawing_room& room,
                              const std::set<int>& chosen) {
  std::vector<name_of> names;
  for (model_object& f : d.objects) {
    if (!f.is_flow() || !f.label) continue;
    model_point b = name_box(f.name);
    const model_object* a = d.find(f.from);
    const model_object* z = d.find(f.to);
    if (!a || !z || !a->at || !z->at) continue;
    spot middle{double(flow_name_midpoint(a->at->x, z->at->x)),
                double(flow_name_midpoint(a->at->y, z->at->y))};
    const line_of* own = nullptr;
    for (const line_of& l : room.lines) {
      if (l.flow == &f) own = &l;
    }
    bool chosen_here = chosen.count(f.line) > 0 && own != nullptr;
    names.push_back({&f, middle, b.x / 2.0 + 30, b.y / 2.0, own,
                     spot{middle.x + f.label->x, middle.y + f.label->y}, chosen_here});
  }
  return names;
}

// The names' places as they stand; `placed[i]` counts once name i has one.
struct placed_names {
  std::vector<rect> boxes;
  std::vector<bool> placed;
};

// What a place costs name `i` (a place on the page, clear of the frame's
// line): a shape met weighs most (a name on its white ground hides the
// shape's own name, and a reader follows the shapes first), then another
// name, then another flow's line through it or nearer than its own; then the
// distance to its own line and, a little, to `start`.
// Every part adds, so once the sum reaches `bound` (the best place found so
// far) the rest is not counted: the place cannot win.
double cost_of(spot c, std::size_t i, spot start, const std::vector<name_of>& names,
               const placed_names& others, const drawing_room& room,
               double bound = std::numeric_limits<double>::infinity()) {
  const name_of& n = names[i];
  rect r = n.box_at(c);
  double penalty = 0;
  for (const rect& sh : room.shapes) penalty += r.meets(sh) ? 1e7 : 0;
  for (std::size_t j = 0; j < names.size(); ++j) {
    if (j != i && others.placed[j] && r.meets(others.boxes[j])) penalty += 1e6;
  }
  if (penalty >= bound) return penalty;
  double mine = 1e18, other = 1e18;
  for (const line_of& l : room.lines) {
    for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
      double dist = distance_to_segment(c, l.points[k], l.points[k + 1]);
      if (&l == n.own) {
        mine = std::min(mine, dist);
      } else {
        other = std::min(other, dist);
        if (segment_meets_box(l.points[k], l.points[k + 1], r)) penalty += 1e5;
      }
    }
    if (penalty >= bound) return penalty;
  }
  if (mine >= other) penalty += 1e5;
  return penalty + mine + 0.05 * std::hypot(c.x - start.x, c.y - start.y);
}

// The places tried along a name's own line: from the middle of each segment
// outwards (so that of equal places the most central wins), on the line,
// just beside it and further off; wider when `thorough`.
template <typename Try>
void along_own_line(const name_of& n, bool thorough, Try try_place) {
  static const double kNearSides[] = {0, 1, -1, 2, -2, 3, -3};
  static const double kWideSides[] = {0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5};
  const double* sides = thorough ? kWideSides : kNearSides;
  const int side_count = thorough ? 11 : 7;
  const int last_step = thorough ? 18 : 16;
  for (std::size_t k = 0; k + 1 < n.own->points.size(); ++k) {
    spot p = n.own->points[k], q = n.own->points[k + 1];
    double len = std::hypot(q.x - p.x, q.y - p.y);
    if (len < 1) continue;
    double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
    double gap = std::abs(nx) * n.hw + std::abs(ny) * n.hh + 40;
    for (int step = 0; step <= last_step; ++step) {
      double t = 0.5 + (step % 2 ? 1 : -1) * 0.05 * ((step + 1) / 2);
      for (int s = 0; s < side_count; ++s) {
        double side = sides[s];
        double away = side == 0 ? 0 : (side > 0 ? 1 : -1) * (gap + (std::abs(side) - 1) * 300);
        try_place(spot{p.x + t * (q.x - p.x) + nx * away, p.y + t * (q.y - p.y) + ny * away});
      }
    }
  }
}

// The places tried around the middle of a name's own line, when nothing
// beside it is clear: a name over a shape or another name hides it, and one
// crossed by another line or nearer it is read as that line's, so the
// nearest clear place around is better.
template <typename Try>
void around_line_middle(const name_of& n, Try try_place) {
  const std::vector<spot>& points = n.own->points;
  spot centre = points[points.size() / 2];
  if (points.size() % 2 == 0) {
    spot before = points[points.size() / 2 - 1];
    centre = {(centre.x + before.x) / 2, (centre.y + before.y) / 2};
  }
  constexpr int kReach = 12;  // steps of 150 units each way
  for (int dy = -kReach; dy <= kReach; ++dy) {
    for (int dx = -kReach; dx <= kReach; ++dx) {
      try_place(spot{centre.x + 150.0 * dx, centre.y + 150.0 * dy});
    }
  }
}

}  // namespace

void place_names(model_diagram& d, const std::set<int>& chosen, bool thorough) {
  drawing_room room = room_of(d);
  std::vector<name_of> names = names_of(d, room, chosen);
  placed_names others{std::vector<rect>(names.size()), std::vector<bool>(names.size(), false)};
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].chosen) continue;
    others.boxes[i] = names[i].box_at(names[i].now);
    others.placed[i] = true;
  }
  // A first pass places the names in turn; when thorough, later passes move
  // each once more against all the others, so that an early name does not
  // keep a place a later one needed more.
  const int passes = thorough ? 3 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      name_of& n = names[i];
      if (!n.chosen) continue;
      // A name stays on the page (a diagram file holds no name outside the
      // frame): a place past the edge is tried where the name would be
      // drawn, moved back inside, so that what it meets there is counted.
      auto on_page = [&](spot c) {
        return spot{std::clamp(c.x, n.hw + kFrameGap, kFrameWidth - n.hw - kFrameGap),
                    std::clamp(c.y, n.hh + kFrameGap, kFrameHeight - n.hh - kFrameGap)};
      };
      spot start = on_page(n.now);  // where Graphviz, or the pass before, put it
      spot best = start;
      double best_cost = cost_of(start, i, start, names, others, room);
      auto try_place = [&](spot c) {
        c = on_page(c);
        double k = cost_of(c, i, start, names, others, room, best_cost);
        if (k < best_cost) best_cost = k, best = c;
      };
      along_own_line(n, thorough, try_place);
      if (best_cost >= 1e5 && thorough && pass == passes - 1) around_line_middle(n, try_place);
      n.now = best;
      others.boxes[i] = n.box_at(best);
      others.placed[i] = true;
    }
  }
  for (const name_of& n : names) {
    n.flow->label = model_point{static_cast<int>(std::lround(n.now.x - n.middle.x)),
                                static_cast<int>(std::lround(n.now.y - n.middle.y))};
  }
}
