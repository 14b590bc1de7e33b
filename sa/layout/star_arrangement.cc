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
  // A corner's flows pass beside those of the two sides next to it: of the
  // corners still free, a shape takes the one whose sides carry the fewest
  // flows (the first in the table of equals).
  int side_flows[3][3] = {};
  std::vector<bool> taken(8, false);
  for (std::size_t i = 0; i < outer.size(); ++i) {
    std::size_t slot = i;
    if (i >= 4) {
      auto beside = [&](std::size_t k) {
        return side_flows[kSlots[k][0] + 1][1] + side_flows[1][kSlots[k][1] + 1];
      };
      for (std::size_t k = 4; k < 8; ++k) {
        if (!taken[k] && (taken[slot] || beside(k) < beside(slot))) slot = k;
      }
    }
    taken[slot] = true;
    side_flows[kSlots[slot][0] + 1][kSlots[slot][1] + 1] = flows[outer[i]->id];
    shape_size s = size_of(*outer[i]);
    int reach_x = static_cast<int>(half_width - s.width / 2);
    int reach_y = static_cast<int>(half_height - s.height / 2);
    at[outer[i]->id] = {cx + kSlots[slot][0] * reach_x, cy + kSlots[slot][1] * reach_y};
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
