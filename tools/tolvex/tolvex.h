// TOLVEX: renders diagrams as one PostScript document, one page per diagram.
// Returns the exit status.
#pragma once

int run_tolvex(int argc, const char* const* argv);
