// FENNIK's command line.
#pragma once

#include <cstdint>

struct fennik_options {
  int port = 1;  // COM2
  std::uint16_t rate = 9600;
  bool software_handshake = true;  // always on
  bool hardware_handshake = false;
  bool end_of_job = true;
  bool wait = false;
  bool lf_to_cr = false;
  int first_file = 0;
  int exit_status = -1;  // set when the command line ends the run
};

fennik_options parse_fennik_switches(int argc, const char* const* argv);
void print_fennik_usage();
void print_fennik_version();
