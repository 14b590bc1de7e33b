/*
 * Turns a flow into the points it is drawn through: the centres of its start, route points and
 * end, with the two ends moved onto their shapes' outlines.
 */
#include "sa/layout/flow_path.h"

#include <cstdint>
#include <string>

#include "sa/geometry/psclip.h"

plane_point line_leaves_shape(const model_object& o, plane_point toward) {
  // The clipping takes 16-bit integers, so each coordinate is rounded first.
  auto s = [](double v) { return static_cast<std::int16_t>(std::lround(v)); };
  model_point size = o.size.value_or(model_point{0, 0});
  clip_point c = clip_to_shape(file_letter(o.kind), s(o.at->x), s(o.at->y), s(o.radius.value_or(0)),
                               s(size.x), s(size.y), s(toward.x), s(toward.y));
  return {double(c.x), double(c.y)};
}

std::vector<plane_point> drawn_path(const model_diagram& d, const model_object& flow) {
  std::vector<const model_object*> chain{d.find(flow.from)};
  for (const std::string& r : flow.via) chain.push_back(d.find(r));
  chain.push_back(d.find(flow.to));
  std::vector<plane_point> points;
  for (const model_object* o : chain) {
    // An end or route point that is unknown or unplaced gives no line at all.
    if (o == nullptr || !o->at) return {};
    points.push_back({double(o->at->x), double(o->at->y)});
  }
  // Both neighbours are copied before either end moves. With no route points, `before_last` is the
  // start's centre, not its clipped point.
  plane_point second = points[1], before_last = points[points.size() - 2];
  points.front() = line_leaves_shape(*chain.front(), second);
  points.back() = line_leaves_shape(*chain.back(), before_last);
  return points;
}
