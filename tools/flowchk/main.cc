/*
 * Entry point: runs FLOWCHK on the command line and returns its exit status.
 */
#include "tools/flowchk/flowchk.h"

int main(int argc, char** argv) { return run_flowchk(argc, argv); }
