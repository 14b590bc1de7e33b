// Objects of a diagram for the layout's unit tests: placed shapes and flows.
#pragma once

#include <string>

#include "sa/model/model.h"

// Pins the shape at (x, y). A process gets radius 400, and every other kind gets size {500, 250}.
inline model_object shape(model_kind kind, const std::string& id, int number, int x, int y) {
  model_object o;
  o.kind = kind;
  o.id = id;
  o.number = number;
  o.at = model_point{x, y};
  if (kind == model_kind::process)
    o.radius = 400;
  else
    o.size = model_point{500, 250};
  return o;
}

// The label offset {0, 0} counts the flow's name, since names_of skips flows without a label.
// Tests set `line` themselves to put the name in place_names' `chosen`.
inline model_object flow(const std::string& name, const std::string& from, const std::string& to) {
  model_object f;
  f.kind = model_kind::flow;
  f.name = name;
  f.from = from;
  f.to = to;
  f.label = model_point{0, 0};
  return f;
}

// Returns the first flow with that name, or null when none has it.
inline const model_object* find_flow(const model_diagram& d, const std::string& name) {
  for (const model_object& o : d.objects) {
    if (o.is_flow() && o.name == name) return &o;
  }
  return nullptr;
}
