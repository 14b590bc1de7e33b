// Telling the user what loading a project met.
#pragma once

#include "sa/project/project.h"

// Prints the project's load problems on the diagnostic error stream, names
// and reader output with their control characters shown, not sent.
void report_load_problems(const project& p);
