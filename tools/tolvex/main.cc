/*
 * Runs TOLVEX on the command line and exits with the status it returns.
 */
#include "tools/tolvex/tolvex.h"

int main(int argc, char** argv) { return run_tolvex(argc, argv); }
