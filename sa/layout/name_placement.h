// Placing flow names beside their own lines, once the shapes and lines of a
// drawing are where they will be.
#pragma once

#include <set>

#include "sa/model/model.h"

// Each flow whose statement line is in `chosen` (the names the layout
// places) goes where it sits on or beside its own line, off every shape and
// note, off the other names, crossed by no other flow's line and at most
// half as far from its own line as from any other, as close to where it is
// as that allows. A name sits on a white ground, so its own line may run
// under it. One quick pass places the names in turn; `thorough` (for the
// drawings the layout finally compares) then moves them together over
// their best places along and around their lines, so that no name keeps a
// place another needed more.
void place_names(model_diagram& d, const std::set<int>& chosen, bool thorough = false);
