// TOLVEX's command line.
#pragma once

#include <cstdint>
#include <string>

#include "tools/tolvex/ps_document.h"

struct tolvex_options {
  std::int16_t copies = 1;
  std::string output;  // empty: standard output
  bool has_output = false;
  std::string prologue = "tolvex.ps";
  orientation page = orientation::landscape;
  std::int16_t wait = 0;
  std::int16_t help = 0;
  int first_argument = 0;  // index of the first diagram argument
  int exit_status = -1;    // set when the command line ends the run
};

// Reads the switches from argv[1] on; writes the usage text (and sets
// exit_status) on -h, an illegal switch, or no diagram argument.
tolvex_options parse_tolvex_switches(int argc, const char* const* argv);

// The usage text: on standard output for -h, otherwise on standard error
// after the abort line.
void print_tolvex_usage(bool help);
