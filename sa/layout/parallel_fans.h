// Flows between the same two shapes, each bent through a splitter of the
// layout's own: placed wherever Graphviz put their names, the bends of one
// pair crossed each other's lines (13 crossings on a context diagram whose
// lines all meet at one process). Set on the perpendicular bisector of the
// two shapes, in the order Graphviz gave them, they fan out and never cross.
#pragma once

#include <set>
#include <string>

#include "sa/model/model.h"

// Moves the splitters named in `movable` that are the single bend of a flow
// sharing its two ends with other such flows onto the bisector of those
// ends, apart by the room their names need, and puts each name just above
// its bend.
void fan_parallel_flows(model_diagram& d, const std::set<std::string>& movable);
