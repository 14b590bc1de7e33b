/*
 * Program entry point: passes the command line to run_fennik and returns its exit status.
 */
#include "tools/fennik/fennik.h"

int main(int argc, char** argv) { return run_fennik(argc, argv); }
