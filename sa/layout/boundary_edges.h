// A child diagram's boundary points where a reader looks for them: on the
// frame's edge, the inputs on the left and the outputs on the right (the
// way the drawing reads), each level with the shape its flow reaches.
#pragma once

#include <set>
#include <string>

#include "sa/model/model.h"

// Moves the boundary points named in `open` (those the analyst did not
// place) to the frame's left edge when a flow leaves them, else to the
// right edge, at the height of the shape at the flow's other end, kept
// apart from one another along the edge.
void place_boundaries_on_edges(model_diagram& d, const std::set<std::string>& open);
