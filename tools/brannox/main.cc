/*
 * Runs the tool with its arguments, reading standard input.
 */
#include <cstdio>

#include "tools/brannox/brannox.h"

int main(int argc, char** argv) { return run_brannox(argc, argv, stdin); }
