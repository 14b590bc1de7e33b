// Laying a diagram of a model out through Graphviz (its neato engine, through
// the cgraph and gvc libraries), so that the diagram reads like one an
// analyst drew: inside the frame, no two shapes over each other, no flow name
// over a shape.
//
// Objects with a position keep it (pinned); the others are placed around
// them. A process's radius and a box's size, where the model leaves them out,
// are chosen so the name fits its shape as TOLVEX splits and measures it (at
// most three lines). Each flow's name is laid out as a box of its own, so
// Graphviz keeps it off the shapes; two flows between the same two objects
// bend apart through a splitter each.
#pragma once

#include <optional>
#include <string>

#include "sa/geometry/page.h"
#include "sa/model/model.h"
#include "sa/model/model_reader.h"

// The margin the layout keeps inside the page's frame.
constexpr int kFrameMargin = 400;

// Fills in every position, radius, size and name offset the diagram leaves
// open (splitters it adds get numbers). When the diagram cannot be laid out
// inside the frame, the reason, at the model line it is about: a pin
// outside the frame at its `at`, otherwise the diagram's own line. `earlier` is the same
// diagram as an earlier run laid it out, if there is one: its shapes stay
// where it had them while the result can be drawn, so that a small edit of
// the model moves the drawing little; flows, names and new shapes are laid
// out again. Without it, and without pins, the drawing starts from dot's
// ranks.
std::optional<model_error> lay_out(model_diagram& d, const model_diagram* earlier = nullptr);

// The radius a process needs for its name, and the half width and half
// height a box needs for its name (multiples of 50).
int process_radius_for(const std::string& name);
model_point box_size_for(const std::string& name);
