#include "sa/layout/flow_bends.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/geometry/plane.h"
#include "sa/layout/flow_path.h"
#include "sa/layout/new_splitters.h"

namespace {

plane_point centre(const model_object& o) { return {double(o.at->x), double(o.at->y)}; }

bool placed(const model_object* o) { return o != nullptr && o->at.has_value(); }

// The arrowhead of `f`, when its ends are placed.
bool head_of(const model_diagram& d, const model_object& f, plane_point& head) {
  std::vector<plane_point> path = drawn_path(d, f);
  if (path.empty()) return false;
  head = path.back();
  return true;
}

// True when the segment a-b meets a shape other than the objects `a_id` and
// `b_id` (each shape taken as its bounding box).
bool meets_other_shape(const model_diagram& d, plane_point a, plane_point b,
                       const std::string& a_id, const std::string& b_id) {
  for (const model_object& o : d.objects) {
    if (!o.is_shape() || !o.at || o.id == a_id || o.id == b_id) continue;
    double hw, hh;
    if (o.kind == model_kind::process) {
      hw = hh = o.radius.value_or(0);
    } else {
      model_point s = o.size.value_or(model_point{0, 0});
      hw = s.x;
      hh = s.y;
    }
    plane_box box{o.at->x - hw, o.at->y - hh, o.at->x + hw, o.at->y + hh};
    if (segment_meets_box(a, b, box)) return true;
  }
  return false;
}

// True when the arrowhead of `f` lies clear of every other arrowhead.
bool head_clear(const model_diagram& d, const model_object& f) {
  plane_point mine;
  if (!head_of(d, f, mine)) return true;
  for (const model_object& g : d.objects) {
    if (&g == &f || !g.is_flow()) continue;
    plane_point other;
    if (!head_of(d, g, other)) continue;
    if (std::hypot(mine.x - other.x, mine.y - other.y) < kArrowheadsApart) return false;
  }
  return true;
}

}  // namespace

namespace {

constexpr int kInside = 100;  // how near the frame's edge a bend may lie

bool well_inside_frame(model_point p) {
  return box_inside_frame(p.x - kInside, p.y - kInside, p.x + kInside, p.y + kInside);
}

// True when `f`, bent at `bend`, has a clear arrowhead and lines that pass no
// other shape.
bool bend_works(const model_diagram& d, const model_object& f, const model_object& from,
                const model_object& to, model_point bend) {
  plane_point r{double(bend.x), double(bend.y)};
  return head_clear(d, f) && !meets_other_shape(d, centre(from), r, from.id, "") &&
         !meets_other_shape(d, r, centre(to), "", to.id);
}

// Moves a bend the layout placed from where it is, 100 units at a time
// along `direction` (a unit vector), forward then back, at most `most_on`
// forward and `most_back` back and never near the frame's edge, to the
// first place where `works` (asked with the bend already there) holds. False,
// with the bend back in place, when none does.
template <typename Works>
bool step_bend(model_object& bend, plane_point direction, double most_back, double most_on,
               Works works) {
  constexpr int kStep = 100, kSteps = 20;
  model_point start = *bend.at;
  for (int step = 1; step <= kSteps; ++step) {
    for (int side : {1, -1}) {
      if (step * kStep > (side > 0 ? most_on : most_back)) continue;
      model_point p{start.x + static_cast<int>(std::lround(side * step * kStep * direction.x)),
                    start.y + static_cast<int>(std::lround(side * step * kStep * direction.y))};
      if (!well_inside_frame(p)) continue;
      bend.at = p;
      if (works(p)) return true;
    }
  }
  bend.at = start;
  return false;
}

// Moves the last splitter of a flow, one the layout placed, until the
// flow's arrowhead is clear and its last lines pass no other shape; `from`
// is the flow's start or the bend before.
bool move_bend(model_diagram& d, model_object& f, const model_object* from, model_object& splitter,
               plane_point direction, double most_back = 1e9, double most_on = 1e9) {
  const model_object* to = d.find(f.to);
  if (!placed(from) || !placed(to)) return false;
  return step_bend(splitter, direction, most_back, most_on,
                   [&](model_point p) { return bend_works(d, f, *from, *to, p); });
}

// The first bend of a rail, when the line to it from the flow's start
// passes another shape: slid along the rail until neither line at it does.
// Left in place when no step works.
void slide_first_bend(model_diagram& d, model_object& f, plane_point along) {
  const model_object* start = d.find(f.from);
  model_object* first = d.find(f.via[0]);
  const model_object* second = d.find(f.via[1]);
  if (!placed(start) || !placed(first) || !placed(second)) return;
  auto clear = [&](model_point p) {
    plane_point r{double(p.x), double(p.y)};
    return !meets_other_shape(d, centre(*start), r, start->id, "") &&
           !meets_other_shape(d, r, centre(*second), "", "");
  };
  if (!clear(*first->at)) step_bend(*first, along, 1e9, 1e9, clear);
}

// A bend for a straight flow: a point the flow's last line comes from,
// turned from the straight line a little at a time, either way, until the
// arrowhead lands on a spot of its own. None when no turn works.
std::optional<model_point> find_bend(model_diagram& d, model_object& f, const std::string& id) {
  const model_object* from = d.find(f.from);
  const model_object* to = d.find(f.to);
  if (!placed(from) || !placed(to)) return std::nullopt;
  plane_point a = centre(*from), b = centre(*to);
  double len = std::hypot(a.x - b.x, a.y - b.y);
  if (len < 1) return std::nullopt;
  // The bend sits halfway along first, so both lines stay long enough to
  // read, then nearer either end.
  double heading = std::atan2(a.y - b.y, a.x - b.x);
  constexpr double kTurn = 3.14159265358979 / 24;  // 7.5 degrees
  f.via.push_back(id);
  for (double share : {0.5, 0.35, 0.65}) {
    double reach = len * share;
    for (int step = 1; step <= 12; ++step) {
      for (int side : {1, -1}) {
        double angle = heading + side * step * kTurn;
        model_point p{static_cast<int>(std::lround(b.x + reach * std::cos(angle))),
                      static_cast<int>(std::lround(b.y + reach * std::sin(angle)))};
        if (!well_inside_frame(p)) continue;
        model_object* bend = d.find(id);
        bend->at = p;
        if (bend_works(d, f, *from, *to, p)) return p;
      }
    }
  }
  f.via.pop_back();
  return std::nullopt;
}

}  // namespace

namespace {

// True when a line of `f` passes through a shape other than its ends.
bool runs_through_shape(const model_diagram& d, const model_object& f) {
  std::vector<plane_point> path = drawn_path(d, f);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    if (meets_other_shape(d, path[i], path[i + 1], i == 0 ? f.from : "",
                          i + 2 == path.size() ? f.to : "")) {
      return true;
    }
  }
  return false;
}

}  // namespace

void bend_flows_clear(model_diagram& d, std::set<std::string>& movable) {
  new_splitters numbers(d);
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    if (!d.objects[i].is_flow()) continue;
    if (head_clear(d, d.objects[i]) && !runs_through_shape(d, d.objects[i])) continue;
    model_object& f = d.objects[i];
    bool all_movable = !f.via.empty();
    for (const std::string& r : f.via) all_movable = all_movable && movable.count(r) > 0;
    if (all_movable) {
      // A single bend moves square to the line between the flow's ends; the
      // last bend of a rail (bends at one distance from that line) slides
      // along the rail, so that it stays beside its neighbours.
      const model_object* from = d.find(f.via.size() == 1 ? f.from : f.via[f.via.size() - 2]);
      const model_object* to = d.find(f.to);
      model_object* splitter = d.find(f.via.back());
      if (!placed(from) || !placed(to) || !placed(splitter)) continue;
      plane_point a = centre(*from), b = centre(f.via.size() == 1 ? *to : *splitter);
      double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len < 1) continue;
      plane_point along{(b.x - a.x) / len, (b.y - a.y) / len};
      if (f.via.size() == 1) {
        move_bend(d, f, from, *splitter, plane_point{-along.y, along.x});
        continue;
      }
      // A rail's last bend stays on its stretch: past the end it would
      // double back across its neighbours, before the stretch's middle it
      // would leave no room for the name.
      slide_first_bend(d, f, along);
      plane_point end = centre(*to);
      double end_at = (end.x - a.x) * along.x + (end.y - a.y) * along.y;
      move_bend(d, f, from, *splitter, along, len / 2, std::max(0.0, end_at - len));
      continue;
    }
    if (!f.via.empty()) continue;  // the analyst's route
    // A straight flow the layout drew gets a bend of its own: a new splitter,
    // placed before the flows as the reader needs.
    new_splitters trial = numbers;  // its number is taken only when the bend is kept
    model_object bend = trial.make(model_point{0, 0});
    std::size_t flow_index = i + 1;  // the flow moves one place on
    d.objects.insert(d.objects.begin(), bend);
    model_object& moved = d.objects[flow_index];
    if (find_bend(d, moved, bend.id)) {
      numbers = trial;
      movable.insert(bend.id);
      ++i;
    } else {
      d.objects.erase(d.objects.begin());
    }
  }
}
