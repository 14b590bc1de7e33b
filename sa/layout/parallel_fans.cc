#include "sa/layout/parallel_fans.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/layout/flow_bends.h"
#include "sa/layout/flow_path.h"
#include "sa/layout/layout.h"
#include "sa/layout/new_splitters.h"
#include "sa/layout/shape_boxes.h"

namespace {

constexpr double kNameGap = 60;        // between two names of one fan
constexpr double kRailFromEnd = 0.25;  // where a rail's bends are along its line
// Hub rails: between neighbouring rails, besides a name's height, room for
// a name to lie at most half as far from its own rail as from the next;
// from a shape's edge to the rail's bend; two rails with no name between.
constexpr double kHubRailNameGap = 200;
constexpr double kHubRailStub = 250;
constexpr double kHubRailsApart = 300;

// How far a shape reaches from its centre along the direction (ux, uy).
double reach_along(const model_object& o, double ux, double uy) {
  shape_size s = size_of(o);
  if (o.kind == model_kind::process) return s.width / 2;
  return std::abs(ux) * s.width / 2 + std::abs(uy) * s.height / 2;
}

// Hub rails whose names stand side by side: each name beside its rail on
// the side away from the fan's middle, so a gap between two rails holds
// one name or none. The offsets of the flows in `order`, centred.
std::vector<double> side_by_side_offsets(const std::vector<std::pair<double, model_object*>>& order,
                                         double nx) {
  const std::size_t k = order.size();
  const std::size_t last_left = (k - 1) / 2;
  std::vector<double> offsets(k, 0.0);
  double at = 0;
  for (std::size_t i = 1; i < k; ++i) {
    double held = i <= last_left      ? name_box(order[i].second->name).x
                  : i - 1 > last_left ? name_box(order[i - 1].second->name).x
                                      : 0;
    at += (held > 0 ? held + 2 * kHubRailNameGap : kHubRailsApart) / std::abs(nx);
    offsets[i] = at;
  }
  for (double& t : offsets) t -= at / 2;
  return offsets;
}

// Hub rails: a box has eight spots for arrowheads (its corners and edge
// middles), and which one a flow's arrowhead takes depends on the rail it
// runs on. The flows whose arrowheads are at a box take, in their order,
// the rail nearest the fan's middle whose spot there no other arrowhead
// holds; the rest keep their order on the rails left. `bend(at_a, t)` is
// the bend near end a (or b) of the rail at offset t.
template <typename Bend>
std::vector<std::pair<double, model_object*>> heads_on_spots_of_their_own(
    const std::vector<std::pair<double, model_object*>>& order, const std::vector<double>& offsets,
    const model_object& a, const model_object& b, Bend bend) {
  const std::size_t k = order.size();
  std::vector<std::size_t> middle_first(k);
  for (std::size_t i = 0; i < k; ++i) middle_first[i] = i;
  std::stable_sort(middle_first.begin(), middle_first.end(), [&](std::size_t x, std::size_t y) {
    return std::abs(offsets[x]) < std::abs(offsets[y]);
  });
  auto spot = [&](const model_object& end, bool at_a, double t) {
    model_point toward = bend(at_a, t);
    plane_point head = line_leaves_shape(end, {double(toward.x), double(toward.y)});
    return std::pair<double, double>{head.x, head.y};
  };
  std::vector<model_object*> on_rail(k, nullptr);
  std::vector<bool> placed(k, false);
  std::set<std::pair<double, double>> taken[2];
  for (std::size_t f = 0; f < k; ++f) {
    model_object* flow = order[f].second;
    bool at_a = flow->to == a.id;
    const model_object& head = at_a ? a : b;
    if (head.kind == model_kind::process) continue;
    for (std::size_t rail : middle_first) {
      if (on_rail[rail]) continue;
      std::pair<double, double> where = spot(head, at_a, offsets[rail]);
      if (taken[at_a].count(where)) continue;
      taken[at_a].insert(where);
      on_rail[rail] = flow;
      placed[f] = true;
      break;
    }
  }
  std::size_t next = 0;
  for (std::size_t f = 0; f < k; ++f) {
    if (placed[f]) continue;
    while (on_rail[next]) ++next;
    on_rail[next] = order[f].second;
  }
  std::vector<std::pair<double, model_object*>> placed_order;
  for (std::size_t i = 0; i < k; ++i) placed_order.push_back({offsets[i], on_rail[i]});
  return placed_order;
}

}  // namespace

void fan_parallel_flows(model_diagram& d, std::set<std::string>& movable, fan_shape shape) {
  const bool hub = shape == fan_shape::hub_rails;
  new_splitters numbers(d);
  std::vector<model_object> added;
  std::map<std::pair<std::string, std::string>, std::vector<model_object*>> pairs;
  for (model_object& f : d.objects) {
    if (!f.is_flow() || f.via.size() != 1 || !movable.count(f.via.front())) continue;
    pairs[std::minmax(f.from, f.to)].push_back(&f);
  }
  std::map<std::string, std::size_t> flows_at;
  for (const model_object& f : d.objects) {
    if (!f.is_flow()) continue;
    ++flows_at[f.from];
    ++flows_at[f.to];
  }
  for (auto& [ends, flows] : pairs) {
    if (flows.size() < 2) continue;
    const model_object* a = d.find(ends.first);
    const model_object* b = d.find(ends.second);
    if (!a || !b || !a->at || !b->at) continue;
    double dx = b->at->x - a->at->x, dy = b->at->y - a->at->y;
    double length = std::hypot(dx, dy);
    if (length < 1) continue;
    double nx = -dy / length, ny = dx / length;  // square to the line a to b
    double mx = (a->at->x + b->at->x) / 2.0, my = (a->at->y + b->at->y) / 2.0;
    // The order Graphviz chose, by each bend's side and distance.
    std::vector<std::pair<double, model_object*>> order;
    double widest = 0, tallest = 0;
    for (model_object* f : flows) {
      const model_object* r = d.find(f->via.front());
      double t = r && r->at ? (r->at->x - mx) * nx + (r->at->y - my) * ny : 0;
      order.push_back({t, f});
      model_point box = name_box(f->name);
      widest = std::max(widest, double(box.x));
      tallest = std::max(tallest, double(box.y));
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // Two neighbouring names clear each other across or along the bisector.
    double gap = hub ? kHubRailNameGap : kNameGap;
    double across = std::abs(nx) > 1e-6 ? (widest + gap) / std::abs(nx) : 1e9;
    double along = std::abs(ny) > 1e-6 ? (tallest + gap) / std::abs(ny) : 1e9;
    double step = std::min(across, along);
    const std::size_t k = order.size();
    std::vector<double> offsets(k);
    for (std::size_t i = 0; i < k; ++i) offsets[i] = (double(i) - double(k - 1) / 2.0) * step;
    // Names side by side beside parallel rails would need the rails as far
    // apart as the names are wide, bent far out at both ends: such hub
    // rails bend once, at the middle.
    const bool side_by_side = across < along;
    if (hub && side_by_side) offsets = side_by_side_offsets(order, nx);
    const bool two_bends = shape == fan_shape::rails || (hub && !side_by_side);
    if (hub && two_bends && k % 2 == 0) {
      // One rail on the line between the ends, straight into each box's
      // middle: an even fan would leave that arrowhead spot unused.
      for (double& t : offsets) t += step / 2;
    }
    const double widest_t = std::max(std::abs(offsets.front()), std::abs(offsets.back()));
    // Rails: the bends a quarter of the way from each end. Hub rails: just
    // off each end's shape, so the stretch is as long as the shapes allow;
    // and at a shape other flows meet too, the rails close in to the side
    // facing the other end, where spread wider they would cross those flows.
    double near_a = kRailFromEnd, near_b = 1 - kRailFromEnd;
    double narrow_a = 1, narrow_b = 1;
    if (hub) {
      double ux = dx / length, uy = dy / length;
      near_a = std::min(near_a, (reach_along(*a, ux, uy) + kHubRailStub) / length);
      near_b = std::max(near_b, 1 - (reach_along(*b, ux, uy) + kHubRailStub) / length);
      // Closed in, the rails still keep their arrowheads apart where the
      // lines from the bends to the shape's middle meet its outline.
      auto narrowing = [&](const model_object& e) {
        if (flows_at[e.id] <= k || widest_t < 1) return 1.0;
        double reach = reach_along(e, nx, ny);
        double heads_apart = 1.2 * kArrowheadsApart * (reach + kHubRailStub) / reach;
        double half_spread = std::max(0.8 * reach, heads_apart * double(k - 1) / 2);
        return std::min(1.0, half_spread / widest_t);
      };
      narrow_a = narrowing(*a);
      narrow_b = narrowing(*b);
    }
    auto rail_point = [&](double from_a, double narrowed, double t) {
      return model_point{
          std::clamp(static_cast<int>(std::lround(a->at->x + from_a * dx + t * narrowed * nx)),
                     kFrameMargin, kFrameWidth - kFrameMargin),
          std::clamp(static_cast<int>(std::lround(a->at->y + from_a * dy + t * narrowed * ny)),
                     kFrameMargin, kFrameHeight - kFrameMargin)};
    };
    if (hub && two_bends) {
      order = heads_on_spots_of_their_own(order, offsets, *a, *b, [&](bool at_a, double t) {
        return at_a ? rail_point(near_a, narrow_a, t) : rail_point(near_b, narrow_b, t);
      });
    }
    for (std::size_t i = 0; i < k; ++i) {
      model_object* f = order[i].second;
      model_object* r = d.find(f->via.front());
      double t = offsets[i];
      int x = static_cast<int>(std::lround(mx + t * nx));
      int y = static_cast<int>(std::lround(my + t * ny));
      x = std::clamp(x, kFrameMargin, kFrameWidth - kFrameMargin);
      y = std::clamp(y, kFrameMargin, kFrameHeight - kFrameMargin);
      r->at = model_point{x, y};
      if (two_bends && numbers.room_left()) {
        // The stretch between the two bends runs beside the neighbouring
        // flows' at the fan's spacing, so a name beside it is crossed by
        // none of them.
        bool from_a = f->from == ends.first;
        r->at = from_a ? rail_point(near_a, narrow_a, t) : rail_point(near_b, narrow_b, t);
        model_object second = numbers.make(from_a ? rail_point(near_b, narrow_b, t)
                                                  : rail_point(near_a, narrow_a, t));
        f->via.push_back(second.id);
        movable.insert(second.id);
        added.push_back(second);
      }
      model_point box = name_box(f->name);
      const model_object* from = d.find(f->from);
      const model_object* to = d.find(f->to);
      model_point middle{flow_name_midpoint(from->at->x, to->at->x),
                         flow_name_midpoint(from->at->y, to->at->y)};
      if (hub && side_by_side) {
        // Beside its bend, on the side away from the fan's middle.
        double side = i <= (k - 1) / 2 ? -1 : 1;
        double away = side * (box.x / 2.0 + kNameGap) / std::abs(nx);
        f->label = model_point{x + static_cast<int>(std::lround(away * nx)) - middle.x,
                               y + static_cast<int>(std::lround(away * ny)) - middle.y};
      } else {
        f->label = model_point{x - middle.x, y - box.y / 2 - middle.y};
      }
    }
  }
  // Splitters go before the flows, as the reader needs.
  d.objects.insert(d.objects.begin(), added.begin(), added.end());
}
