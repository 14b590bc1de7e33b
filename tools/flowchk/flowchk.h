// FLOWCHK: reports the flow and store names of the diagrams that the
// dictionary lacks, the undefined dictionary entries and those still To Be
// Defined. Returns the exit status.
#pragma once

int run_flowchk(int argc, const char* const* argv);
