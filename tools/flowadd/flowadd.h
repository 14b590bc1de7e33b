// FLOWADD: appends a "TBD" entry to data.dct for every flow and store name of
// the diagrams that the dictionary lacks. Returns the exit status.
#pragma once

int run_flowadd(int argc, const char* const* argv);
