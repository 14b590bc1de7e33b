// Bringing a drawing's shapes apart after it was squeezed into the frame.
#pragma once

#include <cstddef>
#include <vector>

#include "sa/layout/shape_boxes.h"
#include "sa/model/model.h"

// A line as the drawing will have it: between two placed nodes.
struct placed_line {
  std::size_t a, b;
  int flows = 1;  // flows drawn between the two: each fans out beside the others
};

// Pushes shapes that the compression brought over each other apart, along
// the direction they overlap least, moves free shapes off the lines they do
// not end at (`obstacle` marks the shapes that must keep clear), and keeps
// every free shape inside the room (room_x by room_y, centred in the frame);
// `fixed` shapes stay. True once no two overlap (each taken as its bounding
// box, with a gap). The shapes are taken in the order they were made, never
// by address, so the same model gives the same drawing on every run.
bool settle_apart(std::vector<model_point>& placed, const std::vector<shape_size>& sizes,
                  const std::vector<bool>& fixed, const std::vector<placed_line>& lines,
                  const std::vector<bool>& obstacle, double room_x, double room_y);
