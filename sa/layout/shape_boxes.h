// The room the layout gives each thing it places, in diagram units: shapes
// as their file sizes say, a flow's name and a note as TOLVEX splits them.
#pragma once

#include <string>

#include "sa/model/model.h"

struct shape_size {
  double width, height;  // whole, in diagram units
};

// A process's circle or a box, whole; other objects a small square.
shape_size size_of(const model_object& o);

// The box a flow's name takes: as wide as its widest line, one leading a line.
model_point name_box(const std::string& name);

// The block a note's lines take with its left end at x: TOLVEX splits a
// note where the frame ends.
model_point note_block(const std::string& name, int x);
