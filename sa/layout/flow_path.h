// A flow's line as the drawing has it: from where it leaves the shape it
// starts at, through its route points, to where it enters the shape it ends
// at (the arrowhead). The layout's passes measure names and arrowheads
// against it.
#pragma once

#include <vector>

#include "sa/geometry/plane.h"
#include "sa/model/model.h"

// Where the line from the centre of placed object `o` toward `toward`
// leaves its shape: for a flow ending there, its arrowhead.
plane_point line_leaves_shape(const model_object& o, plane_point toward);

// The points of the flow's line; empty when an end or route point is not
// placed yet.
std::vector<plane_point> drawn_path(const model_diagram& d, const model_object& flow);
