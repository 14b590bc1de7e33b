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
// its bend. As `rails` each such flow bends twice instead, a quarter of
// the way from each end, at the same distance from the line between the
// ends: parallel stretches, each with room for its name beside it; the
// second bend is a new splitter, added to `movable`. As `hub_rails`, for a
// star's flows: rails just off both shapes, apart by a name's room and the
// gap that keeps each name plainly its own rail's, closing in at a shape
// other flows meet too; flows whose names would stand side by side bend
// once, at the middle, apart by the names between them.
enum class fan_shape { bisector, rails, hub_rails };
void fan_parallel_flows(model_diagram& d, std::set<std::string>& movable, fan_shape shape);
