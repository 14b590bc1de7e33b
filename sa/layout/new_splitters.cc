/*
 * Numbers the splitters the layout adds. The constructor collects the numbers the diagram's
 * splitters already hold, and make takes the lowest free number from next_ upward and marks it
 * taken.
 */
#include "sa/layout/new_splitters.h"

#include <string>

namespace {

constexpr int kMostOfAKind = 255;  // a diagram file numbers objects of a kind 0 to 255

}  // namespace

new_splitters::new_splitters(const model_diagram& d) {
  for (const model_object& o : d.objects) {
    if (o.kind == model_kind::splitter) taken_.insert(o.number);
  }
}

// Call this before make, because make itself never checks the 255 limit.
bool new_splitters::room_left() {
  while (taken_.count(next_)) ++next_;
  return next_ <= kMostOfAKind;
}

model_object new_splitters::make(model_point at) {
  while (taken_.count(next_)) ++next_;
  model_object r;
  r.kind = model_kind::splitter;
  r.number = next_;
  r.id = std::string(1, file_letter(model_kind::splitter)) + std::to_string(next_);
  r.at = at;
  taken_.insert(next_);
  return r;
}
