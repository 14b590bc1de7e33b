/*
 * Entry point: passes the command line to run_flowadd and returns its exit status.
 */
#include "tools/flowadd/flowadd.h"

int main(int argc, char** argv) { return run_flowadd(argc, argv); }
