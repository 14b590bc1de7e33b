// How readable a drawing is, measured from a diagram as its files hold it:
// what a reader of the drawing would call a collision, how many lines cross,
// how near each flow's name sits to its own line, how much of the frame the
// drawing uses. The layout's tests assert on it; the benchmark compares the
// layout with Graphviz's dot by it.
#pragma once

#include <string>
#include <vector>

#include "sa/project/project_diagram.h"

struct drawing_metrics {
  int crossings = 0;  // pairs of flow segments that cross (ends at one object excepted)
  // Flows drawn more than 1.5 times as long as the gap between their ends'
  // centres: bent out of their way (to reach their name, round a shape);
  // and flows a bend turns more than square, back the way they came.
  std::vector<std::string> detours;
  int flows = 0;
  // The longest flow's drawn length over the gap between its ends' centres
  // (ends nearer than 1500 units counting as that far apart).
  double longest_over_gap = 0;
  // Collisions, each described for a test's message.
  std::vector<std::string> collisions;
  // Of the collisions, those a reader cannot see past: a flow name over a
  // shape (it hides the shape's name), a line through a shape or a route
  // point inside one (the flow seems to pass the shape).
  int blocking = 0;
  int lines_through_shapes = 0;  // of the blocking ones
  // Of the collisions, the names more than half as far from their own line
  // as from another (but not crossed by it).
  int unclear_names = 0;
  // Each flow name's box's distance to its own line, over its distance to
  // the nearest other line (at most 0.5: plainly its own line's), the largest.
  double worst_label_ratio = 0;
  double mean_label_distance = 0;          // diagram units
  double area_used = 0;                    // the shapes' bounding box over the frame
  double width_used = 0, height_used = 0;  // its width and height over the frame's
};

// The metrics of one diagram. Collisions: shapes outside the frame or over
// each other (with `clearance`), a line through a shape other than its ends,
// a route point inside a shape, a flow name over a shape, over another
// name or crossed by another flow's line, a name more than half as far from
// its own line as from another, a note over
// a shape, a name split inside a word, two arrowheads on one spot.
drawing_metrics measure_drawing(const project_diagram& d, int clearance = 0);
