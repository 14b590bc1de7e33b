// Bends that keep flows readable. A flow's arrowhead sits where its last line
// leaves the shape it points at (a circle, or one of a box's corners and edge
// middles); two flows whose last lines arrive from nearly one direction get
// their arrowheads on one spot, and a reader cannot tell them apart. A line
// through a shape it does not end at reads as if it did.
#pragma once

#include <set>
#include <string>

#include "sa/model/model.h"

// Arrowheads nearer each other than this count as one spot (diagram units).
constexpr int kArrowheadsApart = 100;

// For each flow whose arrowhead lands on another's, or whose line passes
// through a shape it does not end at: a splitter named in
// `movable` (one the layout placed) moves square to the flow's ends, step by
// step; a straight flow whose place the layout chose gets a bend of its own
// (a new splitter, added to `movable`), turned from the straight line a
// little at a time. Either way until the arrowhead is clear of the others at
// its shape, the flow's lines pass no other shape and the bend lies inside
// the frame; where nothing nearby works the flow stays as it was.
void bend_flows_clear(model_diagram& d, std::set<std::string>& movable);
