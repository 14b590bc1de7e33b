// Placing flow names beside their own lines, once the shapes and lines of a
// drawing are where they will be.
#pragma once

#include <set>

#include "sa/model/model.h"

// Each flow whose statement line is in `chosen` (the names the layout
// places) goes where it sits on or beside its own line, off every shape and
// note, off the names placed before it, crossed by no other flow's line and
// nearer its own line than any other, as close to where it is as that
// allows. A name sits on a white ground, so its own line may run under it.
// `thorough` (for the drawing finally kept) searches wider, moves each name
// again against all the others, and where nothing beside its line is clear
// of shapes, names and other lines takes the nearest clear place around
// it; otherwise one quick pass.
void place_names(model_diagram& d, const std::set<int>& chosen, bool thorough = false);
