#include "sa/layout/name_placement.h"

#include <gtest/gtest.h>

#include <string>

#include "sa/layout/drawing_metrics.h"
#include "sa/layout/layout_test_objects.h"
#include "sa/project/project_diagram.h"

namespace {

// A flow whose line is crossed every 250 units along its whole stretch by
// upright lines (flows without names of their own): every place beside it
// is crossed by one of them. Its name goes where no line crosses it and off
// every shape, rather than stay on the crossing lines (no place there is
// also twice as far from the upright lines as from its own).
TEST(NamePlacement, ANameCrossedEverywhereBesideItsLineMovesToAClearPlaceNearIt) {
  model_diagram d;
  d.number = "0";
  d.objects = {shape(model_kind::process, "1", 1, 2000, 4000),
               shape(model_kind::process, "2", 2, 6000, 4000)};
  model_object named = flow("monthly statement", "1", "2");
  named.line = 1;
  for (int k = 0; k < 9; ++k) {
    std::string top = "T" + std::to_string(k), bottom = "B" + std::to_string(k);
    d.objects.push_back(shape(model_kind::external, top, 10 + k, 3000 + 250 * k, 1000));
    d.objects.push_back(shape(model_kind::external, bottom, 20 + k, 3000 + 250 * k, 7000));
    d.objects.back().size = d.objects[d.objects.size() - 2].size = model_point{50, 50};
    model_object upright = flow("", top, bottom);
    upright.label.reset();
    upright.line = 10 + k;
    d.objects.push_back(upright);
  }
  d.objects.push_back(named);
  place_names(d, {1}, true);
  for (const std::string& c : measure_drawing(diagram_of_model(d, "")).collisions) {
    if (c.find("crossed") != std::string::npos || c.find("over") != std::string::npos)
      ADD_FAILURE() << c;
  }
}

}  // namespace
