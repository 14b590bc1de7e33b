// Diagram files read back as a model: what `sakit text` writes and what the
// layout starts from when it keeps an earlier drawing.
#pragma once

#include "sa/model/model.h"
#include "sa/project/project.h"

// The model of the diagrams read: objects in the order of their files'
// lines, ids from the files' letters and numbers.
model model_of(const project& p);
