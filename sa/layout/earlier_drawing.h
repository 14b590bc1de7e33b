// What a layout keeps of the drawing it made before: the places of shapes
// and notes, and for each flow still drawn between the same ends under the
// same name its name's place and its bends. Objects are matched by kind and
// number (the diagram files know no other names); what the analyst placed
// is never touched. Laying out again an unchanged model so gives the same
// drawing, and an edit changes it only where it must.
#pragma once

#include "sa/model/model.h"

// Fills what `d` leaves open from `earlier`; false when nothing matched.
// Bends become splitters of `d`, before its flows.
bool keep_earlier_drawing(model_diagram& d, const model_diagram& earlier);
