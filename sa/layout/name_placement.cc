#include "sa/layout/name_placement.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"
#include "sa/geometry/plane.h"
#include "sa/layout/flow_path.h"
#include "sa/layout/shape_boxes.h"

namespace {

using spot = plane_point;
using rect = plane_box;

}  // namespace

void place_names(model_diagram& d, const std::set<int>& chosen, bool thorough) {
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
  // Each name's place is chosen against the others; a first pass places
  // them in turn, later passes move each once more against all the others,
  // so that an early name does not keep a place a later one needed more.
  struct name_of {
    model_object* flow;
    spot middle;
    double hw, hh;
    const line_of* own;
    spot now;
    bool chosen;
  };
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
    for (const line_of& l : lines) {
      if (l.flow == &f) own = &l;
    }
    bool chosen_here = chosen.count(f.line) > 0 && own != nullptr;
    names.push_back({&f, middle, b.x / 2.0 + 30, b.y / 2.0, own,
                     spot{middle.x + f.label->x, middle.y + f.label->y}, chosen_here});
  }
  auto box_of = [](const name_of& n, spot c) {
    return rect{c.x - n.hw, c.y - n.hh, c.x + n.hw, c.y + n.hh};
  };
  std::vector<rect> placed(names.size());
  std::vector<bool> is_placed(names.size(), false);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].chosen) placed[i] = box_of(names[i], names[i].now), is_placed[i] = true;
  }
  const int passes = thorough ? 3 : 1;
  const int last_step = thorough ? 18 : 16;
  static const double kNearSides[] = {0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0};
  static const double kWideSides[] = {0.0, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 4.0, -4.0, 5.0, -5.0};
  const double* sides = thorough ? kWideSides : kNearSides;
  const int side_count = thorough ? 11 : 7;
  for (int pass = 0; pass < passes; ++pass) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      name_of& n = names[i];
      if (!n.chosen) continue;
      spot start = n.now;  // where Graphviz, or the pass before, put it
      auto cost = [&](spot c) {
        rect r = box_of(n, c);
        double penalty = 0;
        for (const rect& sh : shapes) penalty += r.meets(sh) ? 1e6 : 0;
        for (std::size_t j = 0; j < names.size(); ++j) {
          if (j != i && is_placed[j] && r.meets(placed[j])) penalty += 1e6;
        }
        if (r.x0 < 0 || r.y0 < 0 || r.x1 > kFrameWidth || r.y1 > kFrameHeight) penalty += 1e6;
        double mine = 1e18, other = 1e18;
        for (const line_of& l : lines) {
          for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
            double dist = distance_to_segment(c, l.points[k], l.points[k + 1]);
            if (&l == n.own) {
              mine = std::min(mine, dist);
            } else {
              other = std::min(other, dist);
              if (segment_meets_box(l.points[k], l.points[k + 1], r)) penalty += 1e5;
            }
          }
        }
        if (mine >= other) penalty += 1e5;
        return penalty + mine + 0.05 * std::hypot(c.x - start.x, c.y - start.y);
      };
      spot best = start;
      double best_cost = cost(start);
      for (std::size_t k = 0; k + 1 < n.own->points.size(); ++k) {
        spot p = n.own->points[k], q = n.own->points[k + 1];
        double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len < 1) continue;
        double nx = -(q.y - p.y) / len, ny = (q.x - p.x) / len;
        // From the middle outwards, so that of equal places the most central
        // wins; on the line, just beside it, and further off.
        for (int step = 0; step <= last_step; ++step) {
          double t = 0.5 + (step % 2 ? 1 : -1) * 0.05 * ((step + 1) / 2);
          for (int si = 0; si < side_count; ++si) {
            double side = sides[si];
            double gap = std::abs(nx) * n.hw + std::abs(ny) * n.hh + 40;
            double away = side == 0 ? 0 : (side > 0 ? 1 : -1) * (gap + (std::abs(side) - 1) * 300);
            spot c{p.x + t * (q.x - p.x) + nx * away, p.y + t * (q.y - p.y) + ny * away};
            double k2 = cost(c);
            if (k2 < best_cost) best_cost = k2, best = c;
          }
        }
      }
      // In a crowded drawing no place beside the line may be free: a name
      // over a shape or another name hides it, so the nearest free place
      // around the line's middle is taken instead.
      if (best_cost >= 1e6 && thorough && pass == passes - 1) {
        spot centre = n.own->points[n.own->points.size() / 2];
        if (n.own->points.size() % 2 == 0) {
          spot before = n.own->points[n.own->points.size() / 2 - 1];
          centre = {(centre.x + before.x) / 2, (centre.y + before.y) / 2};
        }
        constexpr int kReach = 12;  // steps of 150 units each way
        for (int dy = -kReach; dy <= kReach; ++dy) {
          for (int dx = -kReach; dx <= kReach; ++dx) {
            spot c{centre.x + 150.0 * dx, centre.y + 150.0 * dy};
            double k2 = cost(c);
            if (k2 < best_cost) best_cost = k2, best = c;
          }
        }
      }
      // Where every place meets something, the name still stays on the page:
      // a diagram file holds no name outside the frame.
      best.x = std::clamp(best.x, n.hw, kFrameWidth - n.hw);
      best.y = std::clamp(best.y, n.hh, kFrameHeight - n.hh);
      n.now = best;
      placed[i] = box_of(n, best);
      is_placed[i] = true;
    }
  }
  for (const name_of& n : names) {
    n.flow->label = model_point{static_cast<int>(std::lround(n.now.x - n.middle.x)),
                                static_cast<int>(std::lround(n.now.y - n.middle.y))};
  }
}
