// BRANNOX's main sequence: switches, input, the question about an existing
// output, output, read, sort, the five sections. Returns the exit status
// (a failed heap check ends the process itself). The overwrite answer is read
// from `answers`.
#pragma once

#include <cstdio>

int run_brannox(int argc, const char* const* argv, FILE* answers);
