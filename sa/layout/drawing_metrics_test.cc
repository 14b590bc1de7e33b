#include "sa/layout/drawing_metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sa/layout/layout_test_objects.h"
#include "sa/project/project_diagram.h"

namespace {

bool mentions(const std::vector<std::string>& collisions, const std::string& what) {
  for (const std::string& c : collisions) {
    if (c.find(what) != std::string::npos) return true;
  }
  return false;
}

// Two flows side by side, 1200 apart: "upper" from 1 to 2 at y 3000, and
// "lower" from 3 to 4 at y 4200. Each case puts the upper flow's name
// somewhere (an offset from its line's middle) and says what a reader
// would object to.
TEST(DrawingMetrics, NamesOverOneAnotherOrNearerAnotherLineAreCollisions) {
  struct name_case {
    const char* where;
    model_point upper_offset, lower_offset;
    const char* expected;  // nullptr: no collision
  } cases[] = {
      {"each on its own line", {0, 0}, {0, 0}, nullptr},
      {"just above its own line", {0, -250}, {0, 0}, nullptr},
      {"over the other name", {0, 1150}, {0, 0}, "lie over each other"},
      // 550 below its own line: its box is 450 from it and 550 from the
      // lower line (its middle is nearer its own line, but not plainly).
      {"between the lines, nearer its own", {0, 550}, {0, 300}, "more than half as far"},
      {"on the lower line", {0, 1200}, {0, 300}, "is crossed by"},
  };
  for (const name_case& c : cases) {
    model_diagram d;
    d.number = "0";
    d.objects = {shape(model_kind::process, "1", 1, 2000, 3000),
                 shape(model_kind::process, "2", 2, 8000, 3000),
                 shape(model_kind::process, "3", 3, 2000, 4200),
                 shape(model_kind::process, "4", 4, 8000, 4200)};
    d.objects.push_back(flow("upper", "1", "2"));
    d.objects.back().label = c.upper_offset;
    d.objects.push_back(flow("lower", "3", "4"));
    d.objects.back().label = c.lower_offset;
    std::vector<std::string> found = measure_drawing(diagram_of_model(d, "")).collisions;
    if (c.expected == nullptr) {
      EXPECT_TRUE(found.empty()) << c.where << ": " << found.front();
    } else {
      EXPECT_TRUE(mentions(found, c.expected)) << c.where << ": expected " << c.expected;
    }
  }
}

// A flow bent at a route point: a bend that turns the line more than
// square runs it back the way it came, as if out to its name and back.
TEST(DrawingMetrics, ABendThatTurnsTheLineBackIsADetour) {
  struct bend_case {
    model_point bend;
    bool back;
  } cases[] = {{{5000, 4000}, false}, {{9500, 5000}, true}};
  for (const bend_case& c : cases) {
    model_diagram d;
    d.number = "0";
    d.objects = {shape(model_kind::splitter, "R1", 1, c.bend.x, c.bend.y),
                 shape(model_kind::process, "1", 1, 2000, 3000),
                 shape(model_kind::process, "2", 2, 8000, 3000)};
    d.objects.push_back(flow("out and back", "1", "2"));
    d.objects.back().via = {"R1"};
    bool turns_back = false;
    for (const std::string& detour : measure_drawing(diagram_of_model(d, "")).detours)
      turns_back = turns_back || detour.find("turns back") != std::string::npos;
    EXPECT_EQ(turns_back, c.back) << "bend at " << c.bend.x << " " << c.bend.y;
  }
}

}  // namespace
