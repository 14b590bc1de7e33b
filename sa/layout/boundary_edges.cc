/*
 * Moves boundary points named as unplaced onto the frame's left or right edge, level with the
 * shape their flow reaches. It then spreads each edge's points, in height order, at least
 * kBoundariesApart apart within the margins.
 */
#include "sa/layout/boundary_edges.h"

#include <algorithm>
#include <map>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/layout/layout.h"

namespace {

constexpr int kBoundariesApart = 500;  // along one edge

}  // namespace

void place_boundaries_on_edges(model_diagram& d, const std::set<std::string>& open) {
  // Each edge's points with the height they want, in the model's order.
  std::map<int, std::vector<std::pair<int, model_object*>>> edges;
  for (model_object& b : d.objects) {
    if (b.kind != model_kind::boundary || !open.count(b.id) || !b.at) continue;
    bool input = false;
    int want = b.at->y;
    for (const model_object& f : d.objects) {
      if (!f.is_flow() || (f.from != b.id && f.to != b.id)) continue;
      // The first flow leaving the boundary stops the scan, so its far end sets the height. With
      // no leaving flow, the last flow in wins. The far end is the nearest route point when there
      // is one.
      input |= f.from == b.id;
      const std::string& other = f.from == b.id ? (f.via.empty() ? f.to : f.via.front())
                                                : (f.via.empty() ? f.from : f.via.back());
      const model_object* o = d.find(other);
      if (o && o->at) want = o->at->y;
      if (input) break;
    }
    int x = input ? 0 : kFrameWidth;
    edges[x].push_back({std::clamp(want, kFrameMargin, kFrameHeight - kFrameMargin), &b});
  }
  for (auto& [x, points] : edges) {
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Apart along the edge, downwards; pushed back up from the bottom.
    for (std::size_t i = 1; i < points.size(); ++i) {
      // Each point is pushed down below its predecessor: wanted heights 3000 and 3200 become 3000
      // and 3500.
      points[i].first = std::max(points[i].first, points[i - 1].first + kBoundariesApart);
    }
    int overrun = points.back().first - (kFrameHeight - kFrameMargin);
    // Shifting every point up by the overrun keeps the spacing, but the clamp at kFrameMargin can
    // close gaps when the points do not fit.
    for (auto& p : points) p.first = std::max(kFrameMargin, p.first - std::max(0, overrun));
    for (auto& [y, b] : points) b->at = model_point{x, y};
  }
}
