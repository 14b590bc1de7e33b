/*
 * Turns BRANNOX's command line into options, one argument at a time from argv[1]. Margin and width
 * are handed straight to the writer, while names and flags go into the returned struct.
 * print_brannox_usage then shows the input and output names as far as parsing got before it
 * stopped.
 */
#include "tools/brannox/brannox_options.h"

#include <cstdio>

#include "sa/platform/streams.h"
#include "sa/text/decimal16.h"

brannox_options parse_brannox_switches(int argc, const char* const* argv,
                                       formatted_writer& writer) {
  brannox_options o;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The first non-switch argument stops parsing, so any switches after it are never read.
    if (arg[0] != '-') {
      o.show_usage = true;
      return o;
    }
    // A lone "-" has no letter, so rest points at its terminator instead of past the end of the
    // string.
    const char* rest = arg[1] ? arg + 2 : arg + 1;
    // The text after the letter, or else the next argument, which is used up.
    auto value = [&]() -> const char* {
      if (*rest) return rest;
      // The next argument is taken whatever it holds, so "-O -x" names the output "-x" and never
      // sees "-x" as a switch.
      if (i + 1 < argc) return argv[++i];
      return nullptr;
    };
    switch (arg[1]) {
      case 'v':
        // A bare "-v" means level 1; "-v3" passes "3" to switch_number.
        o.verbose = *rest ? switch_number(rest) : 1;
        break;
      case 'd':
        o.debug = *rest ? switch_number(rest) : 1;
        break;
      case 'i':
        o.ignore_case = true;
        break;
      case 'I':
        if (const char* name = value())
          o.input = name;
        else
          std::fputs("Illegal: -i option requires a filename!\n", diag_err());
        break;
      case 'O':
        if (const char* name = value())
          o.output = name;
        else
          std::fputs("Illegal: -o option requires a filename!\n", diag_err());
        break;
      case 'L':
      case 'l':
        if (const char* number = value()) {
          std::int16_t margin = switch_number(number);
          // A negative margin is dropped, and the writer keeps the margin it had.
          if (margin >= 0) writer.set_margin(margin);
        }
        break;
      case 'W':
      case 'w':
        if (const char* number = value()) writer.set_width(switch_number(number));
        break;
      default:
        std::fprintf(diag_err(), "Illegal switch |%s| ignored.\n", arg);
        break;
    }
  }
  return o;
}

void print_brannox_usage(const brannox_options& o) {
  std::fprintf(diag_err(),
               "Usage: BRANNOX [-v[n]] [-i] [-o output-name]\n[-d[n]] [-I input-name]\n\n"
               "\tPretty prints %s to output-name (%s default)\n"
               "\t-v gives verbose messages\n"
               "\t-i ignores case in sorting values\n"
               "\t-o overrides the output-name\n"
               "DEBUG:\t-d gives debug information\n"
               "DEBUG:\t-i changes input dictionary name\n",
               o.input.c_str(), o.output.c_str());
}
