// Telling the user what loading a project met.
#pragma once

#include "sa/project/project.h"
#include "tools/sakit/outcome.h"

// The project's load problems as lines to show, names and reader output
// with their control characters shown, not sent. The outcome goes on.
outcome load_problem_lines(const project& p);
