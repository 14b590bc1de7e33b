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
    // Where every place meets something, the name still stays on the page:
    // a diagram file holds no name outside the frame.
    best.x = std::clamp(best.x, hw, kFrameWidth - hw);
    best.y = std::clamp(best.y, hh, kFrameHeight - hh);
    f.label = model_point{static_cast<int>(std::lround(best.x - middle.x)),
                          static_cast<int>(std::lround(best.y - middle.y))};
    placed_names.push_back(box_at(best));
  }
}
