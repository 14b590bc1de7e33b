#include "sa/layout/flow_bends.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "sa/layout/flow_path.h"
#include "sa/layout/layout_test_objects.h"

namespace {

// A straight flow that would run through a shape between its ends gets a
// bend of its own, and then passes clear of that shape.
TEST(FlowBends, AFlowThroughAShapeBendsAroundIt) {
  model_diagram d;
  d.objects = {shape(model_kind::process, "1", 1, 2000, 4000),
               shape(model_kind::store, "S1", 1, 5500, 4000),
               shape(model_kind::process, "2", 2, 9000, 4000), flow("across", "1", "2")};
  std::set<std::string> movable;
  bend_flows_clear(d, movable);
  const model_object* f = find_flow(d, "across");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->via.size(), 1u);
  EXPECT_EQ(movable.count(f->via[0]), 1u);
  const model_object* bend = d.find(f->via[0]);
  ASSERT_NE(bend, nullptr);
  EXPECT_EQ(bend->kind, model_kind::splitter);
  EXPECT_EQ(&d.objects.front(), bend) << "splitters go before the flows";
  std::vector<plane_point> path = drawn_path(d, *f);
  plane_box store{5000, 3750, 6000, 4250};
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    EXPECT_FALSE(segment_meets_box(path[i], path[i + 1], store)) << "segment " << i;
  }
}

// Two flows arriving at a box from one side would share its arrowhead spot
// (a box's line ends are its corners and edge middles): one of them bends.
// A flow whose route the analyst gave is left as it is.
TEST(FlowBends, ArrowheadsOnOneSpotMoveApart) {
  model_diagram d;
  d.objects = {shape(model_kind::process, "1", 1, 2000, 3900),
               shape(model_kind::process, "2", 2, 2000, 4600),
               shape(model_kind::external, "E1", 1, 8000, 4200), flow("first", "1", "E1"),
               flow("second", "2", "E1")};
  auto head = [&](const std::string& name) { return drawn_path(d, *find_flow(d, name)).back(); };
  plane_point a = head("first"), b = head("second");
  ASSERT_LT(std::hypot(a.x - b.x, a.y - b.y), kArrowheadsApart) << "the case to mend";

  model_diagram given = d;
  model_object r;
  r.kind = model_kind::splitter;
  r.id = "R9";
  r.number = 9;
  r.at = model_point{5000, 4600};
  given.objects.insert(given.objects.begin(), r);
  for (model_object& o : given.objects) {
    if (o.is_flow()) o.via = {"R9"};
  }
  std::set<std::string> none;
  model_diagram before = given;
  bend_flows_clear(given, none);
  EXPECT_EQ(given.objects.size(), before.objects.size());

  std::set<std::string> movable;
  bend_flows_clear(d, movable);
  a = head("first");
  b = head("second");
  EXPECT_GE(std::hypot(a.x - b.x, a.y - b.y), kArrowheadsApart);
}

}  // namespace
