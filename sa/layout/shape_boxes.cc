/*
 * Measures the room things take in diagram units: a flow's name or a note as the lines split_name
 * breaks it into, as wide as the widest by text_width and kNameLeading tall per line, and a shape
 * from its radius or half-size.
 */
#include "sa/layout/shape_boxes.h"

#include <algorithm>
#include <vector>

#include "sa/geometry/name_fit.h"
#include "sa/geometry/page.h"

model_point name_box(const std::string& name) {
  std::vector<std::string> lines = split_name(name.c_str(), kFlowNameLimit);
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return {w, static_cast<int>(lines.size()) * kNameLeading};
}

model_point note_block(const std::string& name, int x) {
  std::vector<std::string> lines = split_name(name.c_str(), note_name_limit(x));
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, text_width(l));
  return {w, static_cast<int>(lines.size()) * kNameLeading};
}

shape_size size_of(const model_object& o) {
  switch (o.kind) {
    case model_kind::process: {
      // With no radius given, the process gets an 800 by 800 box.
      double d = 2.0 * o.radius.value_or(400);
      return {d, d};
    }
    case model_kind::external:
    case model_kind::store: {
      // Size holds half extents: the default 500 by 250 gives a 1000 by 500 box.
      model_point s = o.size.value_or(model_point{500, 250});
      return {2.0 * s.x, 2.0 * s.y};
    }
    default:
      return {60, 60};
  }
}
