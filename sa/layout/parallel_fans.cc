#include "sa/layout/parallel_fans.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/layout/layout.h"
#include "sa/layout/new_splitters.h"
#include "sa/layout/shape_boxes.h"

namespace {

constexpr double kNameGap = 60;        // between two names of one fan
constexpr double kRailFromEnd = 0.25;  // where a rail's bends are along its line

}  // namespace

void fan_parallel_flows(model_diagram& d, std::set<std::string>& movable, fan_shape shape) {
  const bool rails = shape == fan_shape::rails;
  new_splitters numbers(d);
  std::vector<model_object> added;
  std::map<std::pair<std::string, std::string>, std::vector<model_object*>> pairs;
  for (model_object& f : d.objects) {
    if (!f.is_flow() || f.via.size() != 1 || !movable.count(f.via.front())) continue;
    pairs[std::minmax(f.from, f.to)].push_back(&f);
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
    double across = std::abs(nx) > 1e-6 ? (widest + kNameGap) / std::abs(nx) : 1e9;
    double along = std::abs(ny) > 1e-6 ? (tallest + kNameGap) / std::abs(ny) : 1e9;
    double step = std::min(across, along);
    double first = -(static_cast<double>(order.size()) - 1) / 2.0 * step;
    for (std::size_t i = 0; i < order.size(); ++i) {
      model_object* f = order[i].second;
      model_object* r = d.find(f->via.front());
      double t = first + static_cast<double>(i) * step;
      int x = static_cast<int>(std::lround(mx + t * nx));
      int y = static_cast<int>(std::lround(my + t * ny));
      x = std::clamp(x, kFrameMargin, kFrameWidth - kFrameMargin);
      y = std::clamp(y, kFrameMargin, kFrameHeight - kFrameMargin);
      r->at = model_point{x, y};
      if (rails && numbers.room_left()) {
        // The bends a quarter of the way from each end: the stretch between
        // them runs beside the neighbouring flows' at the fan's spacing, so
        // a name beside it is crossed by none of them.
        auto rail_end = [&](double from_a) {
          return model_point{
              std::clamp(static_cast<int>(std::lround(a->at->x + from_a * dx + t * nx)),
                         kFrameMargin, kFrameWidth - kFrameMargin),
              std::clamp(static_cast<int>(std::lround(a->at->y + from_a * dy + t * ny)),
                         kFrameMargin, kFrameHeight - kFrameMargin)};
        };
        bool from_a = f->from == ends.first;
        r->at = rail_end(from_a ? kRailFromEnd : 1 - kRailFromEnd);
        model_object second = numbers.make(rail_end(from_a ? 1 - kRailFromEnd : kRailFromEnd));
        f->via.push_back(second.id);
        movable.insert(second.id);
        added.push_back(second);
      }
      model_point box = name_box(f->name);
      const model_object* from = d.find(f->from);
      const model_object* to = d.find(f->to);
      model_point middle{flow_name_midpoint(from->at->x, to->at->x),
                         flow_name_midpoint(from->at->y, to->at->y)};
      f->label = model_point{x - middle.x, y - box.y / 2 - middle.y};
    }
  }
  // Splitters go before the flows, as the reader needs.
  d.objects.insert(d.objects.begin(), added.begin(), added.end());
}
