// BRANNOX's command line.
#pragma once

#include <cstdint>
#include <string>

#include "tools/brannox/formatted_writer.h"

struct brannox_options {
  std::string input = "data.dct";
  std::string output = "pretty.dct";
  std::int16_t verbose = 0;
  std::int16_t debug = 0;
  bool ignore_case = false;
  bool show_usage = false;  // a non-switch argument was met
};

// Reads the switches from argv[1] on. Margin and width switches are applied
// to `writer` as they are met. Warnings go to the diagnostic error stream.
brannox_options parse_brannox_switches(int argc, const char* const* argv, formatted_writer& writer);

// The usage text with the names as set so far.
void print_brannox_usage(const brannox_options& options);
