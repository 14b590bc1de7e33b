#include "sa/layout/star_arrangement.h"

#include <algorithm>
#include <vector>

#include "sa/geometry/page.h"
#include "sa/layout/shape_boxes.h"

namespace {

// The shape every flow has at one end, a process before any other; empty
// when there is none.
std::string hub_of(const model_diagram& d) {
  std::string hub;
  for (const model_object& o : d.objects) {
    if (!o.is_shape()) continue;
    bool joins_all = true;
    for (const model_object& f : d.objects) {
      if (f.is_flow() && f.from != o.id && f.to != o.id) joins_all = false;
    }
    if (!joins_all) continue;
    if (hub.empty() || (o.kind == model_kind::process && d.find(hub)->kind != model_kind::process))
      hub = o.id;
  }
  return hub;
}

}  // namespace

bool star_places(const model_diagram& d, double half_width, double half_height,
                 std::map<std::string, model_point>& at) {
  // Counted first: finding the hub takes each shape past every flow.
  std::size_t shapes = 0;
  for (const model_object& o : d.objects) shapes += o.is_shape();
  if (shapes < 2 || shapes > 9) return false;
  std::string hub = hub_of(d);
  if (hub.empty()) return false;
  std::map<std::string, int> flows;
  std::vector<const model_object*> outer;
  for (const model_object& o : d.objects) {
    if (o.kind == model_kind::note || o.kind == model_kind::boundary ||
        o.kind == model_kind::splitter || (o.is_flow() && (!o.via.empty() || o.from == o.to)))
      return false;
    if (o.is_flow()) ++flows[o.from == hub ? o.to : o.from];
    if (o.is_shape() && o.id != hub) outer.push_back(&o);
  }
  if (outer.empty() || outer.size() > 8) return false;
  std::stable_sort(outer.begin(), outer.end(), [&](const model_object* a, const model_object* b) {
    return flows[a->id] > flows[b->id];
  });
  const int cx = kFrameWidth / 2, cy = kFrameHeight / 2;
  at.clear();
  at[hub] = {cx, cy};
  // Left and right first: there the flows' names stack one above another.
  // Each slot as a column and a row: -1, 0 or 1 about the middle.
  static const int kSlots[8][2] = {{-1, 0},  {1, 0}, {0, -1}, {0, 1},
                                   {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};
  for (std::size_t i = 0; i < outer.size(); ++i) {
    shape_size s = size_of(*outer[i]);
    int reach_x = static_cast<int>(half_width - s.width / 2);
    int reach_y = static_cast<int>(half_height - s.height / 2);
    at[outer[i]->id] = {cx + kSlots[i][0] * reach_x, cy + kSlots[i][1] * reach_y};
  }
  // A shape placed already (by the analyst, or by the drawing before an
  // edit) must lie where the star puts it.
  for (const model_object& o : d.objects) {
    if (!o.is_shape() || !o.at) continue;
    const model_point& p = at.at(o.id);
    if (o.at->x != p.x || o.at->y != p.y) {
      at.clear();
      return false;
    }
  }
  return true;
}
