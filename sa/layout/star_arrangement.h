// A context diagram is a star: every flow joins one shape. Graphviz puts its
// other shapes wherever its springs settle, and a shape joined by many flows
// often ends up above or below the middle one, where its flows' names stand
// side by side and cannot all sit by their own lines. Drawn by hand, the
// middle shape is in the frame's middle and the shapes with the most flows
// lie left and right of it, so that their names stack.
#pragma once

#include <map>
#include <string>

#include "sa/model/model.h"

// Places for every shape of a star-shaped diagram: the shape every flow
// joins in the frame's middle, the others around it on the left and right,
// top and bottom, then the corners of a span of twice `half_width` by twice
// `half_height` about the middle, most flows first; a corner beside the
// sides with the fewest flows first. False, and nothing
// placed, for any other diagram (no such shape, more than eight around it,
// a note, a boundary point or a route point) and where a shape placed
// already lies elsewhere.
bool star_places(const model_diagram& d, double half_width, double half_height,
                 std::map<std::string, model_point>& at);
