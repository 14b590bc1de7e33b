#include "sa/layout/name_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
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
  std::vector<rect> spans;  // each segment's bounding box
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
    line_of l{&f, drawn_path(d, f), {}};
    for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
      spot p = l.points[k], q = l.points[k + 1];
      l.spans.push_back(
          {std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)});
    }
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

// A name stays on the page (a diagram file holds no name outside the
// frame): a place past the edge is tried where the name would be drawn,
// moved back inside, so that what it meets there is counted.
spot on_page(const name_of& n, spot c) {
  return spot{std::clamp(c.x, n.hw + kFrameGap, kFrameWidth - n.hw - kFrameGap),
              std::clamp(c.y, n.hh + kFrameGap, kFrameHeight - n.hh - kFrameGap)};
}

// A name's box at a place against the flows' lines.
struct lines_at_place {
  double pull = 1e18;    // from the name's middle to its own line
  double mine = 1e18;    // from its box to its own line
  int through = 0;       // segments of other lines through the box
  bool nearer = false;   // another line less than twice as far as its own
  bool stopped = false;  // counting stopped at `enough` lines through
};

// Another line through the box, or less than twice as far from it as its
// own line, makes the name read as that line's. The middle's distance less
// the half diagonal is as near as the box can be, and a segment's bounding
// box as near as the segment: most lines need neither the box's distance
// nor the segment's.
lines_at_place lines_at(spot c, const rect& r, const name_of& n, const drawing_room& room,
                        double enough) {
  lines_at_place a;
  for (std::size_t k = 0; k + 1 < n.own->points.size(); ++k) {
    a.pull = std::min(a.pull, distance_to_segment(c, n.own->points[k], n.own->points[k + 1]));
    a.mine = std::min(a.mine, box_distance_to_segment(r, n.own->points[k], n.own->points[k + 1]));
  }
  const double reach = n.hw + n.hh;
  for (const line_of& l : room.lines) {
    if (&l == n.own) continue;
    for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
      const rect& span = l.spans[k];
      double bound_x = std::max({span.x0 - c.x, c.x - span.x1, 0.0});
      double bound_y = std::max({span.y0 - c.y, c.y - span.y1, 0.0});
      double least = std::max(bound_x, bound_y) - reach;
      if (least > 0 && least >= 2 * a.mine) continue;
      least = distance_to_segment(c, l.points[k], l.points[k + 1]) - reach;
      if (least > 0 && least >= 2 * a.mine) continue;
      double dist = box_distance_to_segment(r, l.points[k], l.points[k + 1]);
      if (dist == 0)
        ++a.through;
      else if (2 * a.mine > dist)
        a.nearer = true;
    }
    if (a.through >= enough) {
      a.stopped = true;
      return a;
    }
  }
  return a;
}

// What a place costs name `i` (a place on the page, clear of the frame's
// line): a shape met weighs most (a name on its white ground hides the
// shape's own name, and a reader follows the shapes first), then another
// name, then another flow's line through it or less than twice as far from
// it as its own; then the distance to its own line and, a little, to `start`.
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
  lines_at_place a = lines_at(c, r, n, room, (bound - penalty) / 1e5);
  if (a.stopped) return bound;
  penalty += 1e5 * a.through + (a.nearer ? 1e5 : 0);
  return penalty + a.pull + 0.05 * std::hypot(c.x - start.x, c.y - start.y);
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

// The places tried around the middle of a name's own line, for when
// nothing beside it is clear: a name over a shape or another name hides it,
// and one crossed by another line or nearer it is read as that line's, so
// the nearest clear place around is better.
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

// The faults a name's place brings, in the drawing's own measure (a name
// over a shape weighs most; a name over a name, a line through it or a line
// less than twice as far from it as its own, two each), and a little for its
// distance from its own line and from `start`, so that of places with as
// many faults the nearest wins. Names are not counted: they move.
// Every part adds, so counting stops once the sum reaches `bound`.
double fixed_faults_at(spot c, std::size_t i, spot start, const std::vector<name_of>& names,
                       const std::vector<bool>& moving, const drawing_room& room, double bound) {
  const name_of& n = names[i];
  rect r = n.box_at(c);
  double faults = 0;
  for (const rect& sh : room.shapes) faults += r.meets(sh) ? 12 : 0;
  for (std::size_t j = 0; j < names.size(); ++j) {
    if (j != i && !moving[j] && r.meets(names[j].box_at(names[j].now))) faults += 2;
  }
  if (faults >= bound) return faults;
  lines_at_place a = lines_at(c, r, n, room, (bound - faults) / 2);
  if (a.stopped) return bound;
  faults += 2.0 * a.through + (a.nearer ? 2 : 0);
  return faults + (a.pull + 0.05 * std::hypot(c.x - start.x, c.y - start.y)) / 5000;
}

// The places a name may take in the search over all names together: where
// it is, and the best few of those along and around its own line.
struct name_choices {
  std::vector<spot> places;
  std::vector<double> faults;  // fixed_faults_at each place
  std::size_t now = 0;         // index of the place it takes
};

constexpr std::size_t kChoicesPerName = 48;

// A name over another hides letters of one of them, which a line under a
// name does not: it weighs three line faults.
constexpr double kNameOverName = 6;

name_choices choices_of(std::size_t i, spot start, const std::vector<name_of>& names,
                        const std::vector<bool>& moving, const drawing_room& room) {
  struct scored {
    double faults;
    spot at;
    std::size_t order;
  };
  // The places to try, each once, in the order tried: where it is, then
  // along and around its own line.
  std::vector<spot> tried;
  std::set<std::pair<double, double>> seen;
  auto add = [&](spot c) {
    c = on_page(names[i], c);
    if (seen.insert({c.x, c.y}).second) tried.push_back(c);
  };
  add(names[i].now);
  along_own_line(names[i], true, add);
  around_line_middle(names[i], add);
  // The place it holds stays first, whatever it costs; of the rest the
  // cheapest, ties in the order tried. A place that cannot beat the worst
  // of those kept so far is not counted through.
  auto later_or_dearer = [](const scored& a, const scored& b) {
    return a.faults != b.faults ? a.faults < b.faults : a.order < b.order;
  };
  std::vector<scored> best;  // a max-heap by later_or_dearer
  const double inf = std::numeric_limits<double>::infinity();
  for (std::size_t t = 1; t < tried.size(); ++t) {
    double bound = best.size() + 1 < kChoicesPerName ? inf : best.front().faults;
    double f = fixed_faults_at(tried[t], i, start, names, moving, room, bound);
    if (f >= bound) continue;
    best.push_back({f, tried[t], t});
    std::push_heap(best.begin(), best.end(), later_or_dearer);
    if (best.size() + 1 > kChoicesPerName) {
      std::pop_heap(best.begin(), best.end(), later_or_dearer);
      best.pop_back();
    }
  }
  std::sort(best.begin(), best.end(), later_or_dearer);
  name_choices ch;
  ch.places.push_back(tried[0]);
  ch.faults.push_back(fixed_faults_at(tried[0], i, start, names, moving, room, inf));
  for (const scored& s : best) {
    ch.places.push_back(s.at);
    ch.faults.push_back(s.faults);
  }
  return ch;
}

// Moves the chosen names together, not one at a time: a name that holds a
// good place may give it up for one nearly as good, so that another finds
// room. Threshold accepting (a move that adds less than the threshold is
// taken; the threshold falls to nothing) with a fixed seed, so the same
// drawing gives the same places everywhere. Keeps the best set of places
// found, never worse than where the names came in.
void settle_names_together(std::vector<name_of>& names, const drawing_room& room) {
  std::vector<std::size_t> movable;
  std::vector<bool> moving(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].chosen) movable.push_back(i), moving[i] = true;
  }
  if (movable.empty()) return;
  std::vector<name_choices> choices(names.size());
  for (std::size_t i : movable) choices[i] = choices_of(i, names[i].now, names, moving, room);
  auto box_of = [&](std::size_t i, std::size_t c) { return names[i].box_at(choices[i].places[c]); };
  auto name_overlaps = [&](std::size_t i, std::size_t c) {
    rect r = box_of(i, c);
    int count = 0;
    for (std::size_t j : movable) {
      if (j != i && r.meets(box_of(j, choices[j].now))) ++count;
    }
    return count;
  };
  double total = 0;
  for (std::size_t i : movable)
    total += choices[i].faults[0] + kNameOverName / 2 * name_overlaps(i, 0);
  double best_total = total;
  std::vector<std::size_t> best_places(names.size(), 0);

  std::mt19937 pick(29);  // its numbers are fixed by the standard
  const int moves = 400 * static_cast<int>(movable.size());
  for (int m = 0; m < moves; ++m) {
    double threshold = 3.0 * (1.0 - double(m) / (0.8 * moves));
    std::size_t i = movable[pick() % movable.size()];
    name_choices& ch = choices[i];
    std::size_t c = pick() % ch.places.size();
    if (c == ch.now) continue;
    double change = ch.faults[c] - ch.faults[ch.now] +
                    kNameOverName * (name_overlaps(i, c) - name_overlaps(i, ch.now));
    if (change >= std::max(threshold, 0.0)) continue;
    ch.now = c;
    total += change;
    if (total < best_total - 1e-9) {
      best_total = total;
      for (std::size_t j : movable) best_places[j] = choices[j].now;
    }
  }
  for (std::size_t i : movable) names[i].now = choices[i].places[best_places[i]];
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
  // One pass places the names in turn, each where it is best among those
  // placed before it; when thorough, the names then move together.
  for (std::size_t i = 0; i < names.size(); ++i) {
    name_of& n = names[i];
    if (!n.chosen) continue;
    spot start = on_page(n, n.now);  // where Graphviz put it, or the earlier drawing
    spot best = start;
    double best_cost = cost_of(start, i, start, names, others, room);
    auto try_place = [&](spot c) {
      c = on_page(n, c);
      double k = cost_of(c, i, start, names, others, room, best_cost);
      if (k < best_cost) best_cost = k, best = c;
    };
    along_own_line(n, false, try_place);
    n.now = best;
    others.boxes[i] = n.box_at(best);
    others.placed[i] = true;
  }
  if (thorough) settle_names_together(names, room);
  for (const name_of& n : names) {
    n.flow->label = model_point{static_cast<int>(std::lround(n.now.x - n.middle.x)),
                                static_cast<int>(std::lround(n.now.y - n.middle.y))};
  }
}
