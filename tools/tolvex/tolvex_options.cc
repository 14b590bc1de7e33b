/*
 * Reads TOLVEX's switches into a tolvex_options and prints its usage. parse_tolvex_switches stops
 * at the first diagram argument. A set exit_status (from help, an illegal switch or a missing
 * diagram) tells the caller to stop at once, after the usage has been printed.
 */
#include "tools/tolvex/tolvex_options.h"

#include <cstdio>

#include "sa/platform/debug_level.h"
#include "sa/platform/streams.h"
#include "sa/text/decimal16.h"

void print_tolvex_usage(bool help) {
  // Usage asked for by help goes to the output stream; usage printed for an error goes to the
  // error stream, with an abort line first.
  FILE* out = help ? diag_out() : diag_err();
  if (!help) std::fputs("TOLVEX aborting because of improper usage.\n\n", out);
  std::fputs("Usage: \n ", out);
  std::fputs("TOLVEX ", out);
  std::fputs("[-cNNN] ", out);
  std::fputs("[-foutput_file] ", out);
  std::fputs("[-h] ", out);
  std::fputs("[-r] ", out);
  std::fputs("[-w] ", out);
  std::fputs("DFD_number[*] ...\n", out);
  std::fputs("-c: Print NNN copies of each DFD\n", out);
  std::fputs("-f: Redirect output to 'output_file' (e.g. 2.PS or COM1)\n", out);
  std::fputs("-h: This help message\n", out);
  std::fputs("-r: Rotate (Default is Landscape)\n", out);
  std::fputs("-w: Wait between sending pages (Rarely useful)\n", out);
  std::fputs("DFD_numbers are standard VUM format\n\n", out);
  std::fprintf(out, "This is TOLVEX version: %s\n", "Version 1.05 Release 1");
  std::fflush(out);
}

tolvex_options parse_tolvex_switches(int argc, const char* const* argv) {
  tolvex_options o;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* arg = argv[i];
    // For a lone "-", rest points at the argument's terminating null instead of past it.
    const char* rest = arg[1] ? arg + 2 : arg + 1;
    // The rest of the argument, or the next argument; none when this is the
    // last argument, which makes the switch illegal.
    auto name = [&]() -> const char* {
      if (*rest) return rest;
      // Taking the next argument advances i, so the loop does not read it again as a switch: "-f
      // out.ps" sets the output to out.ps.
      return i + 1 < argc ? argv[++i] : nullptr;
    };
    bool legal = true;
    switch (arg[1]) {
      case 'c':
      case 'C':
        o.copies = switch_number(rest);
        if (o.copies < 1) o.copies = 1;
        break;
      case 'f':
      case 'F':
        if (const char* n = name()) {
          o.output = n;
          o.has_output = true;
        } else {
          legal = false;
        }
        break;
      case 'i':
      case 'I':
        if (const char* n = name())
          o.prologue = n;
        else
          legal = false;
        break;
      case 'r':
      case 'R':
        // Each -r flips the orientation, so two of them return to landscape.
        o.page = o.page == orientation::landscape ? orientation::portrait : orientation::landscape;
        break;
      case 'w':
      case 'W':
        ++o.wait;
        break;
      case 'h':
      case 'H':
        ++o.help;
        print_tolvex_usage(true);
        o.exit_status = 1;
        return o;
      case 'd':
        // A bare -d raises the debug level by one each time it appears.
        debug_level = *rest ? switch_number(rest) : static_cast<std::int16_t>(debug_level + 1);
        break;
      // An argument starting "-1" is a diagram number, not a switch, and becomes the first diagram
      // argument.
      case '1':
        o.first_argument = i;
        return o;
      default:
        legal = false;
        break;
    }
    if (!legal) {
      std::fprintf(diag_err(), "Illegal switch: |%s|\n", arg);
      print_tolvex_usage(false);
      o.exit_status = 1;
      return o;
    }
  }
  o.first_argument = i;
  // With no diagram arguments left there is nothing to draw, so the usage is printed and
  // exit_status is set.
  if (i >= argc) {
    print_tolvex_usage(false);
    o.exit_status = 1;
  }
  return o;
}
