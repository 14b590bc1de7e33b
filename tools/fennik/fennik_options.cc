/*
 * Reads FENNIK's switches from the front of argv into a fennik_options, and prints its usage and
 * version text to the diagnostic output. The scan stops at the first argument that does not begin
 * with '-', and the arguments from there on are the files. A bad port, rate or handshake value, or
 * '?', sets exit_status to 1 and returns at once. A command line with no files left also ends with
 * the usage text and status 1.
 */
#include "tools/fennik/fennik_options.h"

#include <cstdio>

#include "sa/platform/streams.h"
#include "sa/text/ascii_case.h"
#include "sa/text/decimal16.h"

namespace {

// A decimal number: blanks skipped, an optional sign, digits up to the first
// other character; the low 16 bits of the 32-bit result, which 16-bit
// arithmetic gives as well.
std::uint16_t rate_value(const char* text) {
  return static_cast<std::uint16_t>(switch_number(text));
}

// Accepts a full rate, its leading digits or a one-digit code, so 96, 9 and 9600 all give 9600.
// Any other value returns false and leaves `rate` as it was.
bool select_rate(std::uint16_t value, std::uint16_t& rate) {
  switch (value) {
    case 1:
    case 192:
    case 19200:
      rate = 19200;
      return true;
    case 2:
    case 24:
    case 2400:
      rate = 2400;
      return true;
    case 3:
    case 300:
      rate = 300;
      return true;
    case 4:
    case 48:
    case 4800:
      rate = 4800;
      return true;
    case 9:
    case 96:
    case 9600:
      rate = 9600;
      return true;
    default:
      return false;
  }
}

}  // namespace

void print_fennik_version() {
  std::fputs("FENNIK: Version 1.0 4/91\n", diag_out());
  std::fflush(diag_out());
}

void print_fennik_usage() {
  std::fputs(
      "Usage: FENNIK [-p 1|2|3|4] [-b 1200|2400|4800|9600|19200] [-h HW|SW] [-w] [-d] \n"
      "\t-p\tselect COM port to print from (1,2,3 or 4)\n"
      "\t-b\tselect speed of COM port\n"
      "\t-h\tselect hardware (HW) or software (SW) handshaking\n"
      "\t-w\twait after printing for any error messages\n"
      "\t-d\tsuppress addition of ^D at end of job\n"
      "Defaults: COM2, 9600 (8-n-1), SW, don't wait, ^D\n",
      diag_out());
  print_fennik_version();
}

fennik_options parse_fennik_switches(int argc, const char* const* argv) {
  fennik_options o;
  int i = 1;
  // A switch placed after the first file name is read as a file. A lone "-" reaches the default
  // case, because its letter is the terminator.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* arg = argv[i];
    char letter = arg[1];
    // Lowercased, so "-P 2" and "-p 2" are the same switch.
    letter = static_cast<char>(to_lower_ascii(static_cast<unsigned char>(letter)));
    // The value after the letter, or the next argument, consumed whatever
    // it holds; `holder` is the argument the value came from.
    const char* holder = arg;
    // "-p2" gives "2". "-p 2" consumes the next argument and points `holder` at it, so error
    // messages quote that argument. A trailing "-p" gives nullptr.
    auto value = [&]() -> const char* {
      if (arg[1] && arg[2]) return arg + 2;
      if (i + 1 < argc) return holder = argv[++i];
      return nullptr;
    };
    switch (letter) {
      case 'p': {
        const char* v = value();
        // Only the first character counts: "2x" gives 2. An empty value gives a negative n and is
        // refused.
        int n = v ? v[0] - '0' : 0;
        if (n < 1 || n > 4) {
          std::fprintf(diag_err(), "Illegal port specified: %s.  Exiting\n", holder);
          o.exit_status = 1;
          return o;
        }
        // Kept zero-based, 0 to 3 for COM1 to COM4, as device_for and com_port take it.
        o.port = n - 1;
        break;
      }
      case 'b': {
        const char* v = value();
        // For example, "-b 192" gives rate_value 192, which select_rate turns into 19200.
        if (!v || !select_rate(rate_value(v), o.rate)) {
          std::fprintf(diag_err(), "Unsupported baud rate requested: %s.  Exiting.\n", holder);
          o.exit_status = 1;
          return o;
        }
        break;
      }
      case 'h': {
        const char* v = value();
        // Only the first letter is read, so "HW" and "hard" both select hardware. Choosing
        // hardware leaves software_handshake as it was.
        char c = v ? v[0] : 0;
        if (c == 'H' || c == 'h') {
          o.hardware_handshake = true;
        } else if (c == 'S' || c == 's') {
          o.software_handshake = true;
        } else {
          std::fprintf(diag_err(), "Unknown handshake requested: %s.  Exiting\n", holder);
          o.exit_status = 1;
          return o;
        }
        break;
      }
      case 'd':
        o.end_of_job = false;
        break;
      case 'w':
        o.wait = true;
        break;
      case 'n':
        o.lf_to_cr = true;
        break;
      // Accepted and ignored.
      case 'i':
        break;
      case 'v':
        print_fennik_version();
        break;
      case '?':
        print_fennik_usage();
        o.exit_status = 1;
        return o;
      default:
        std::fprintf(diag_err(), "Illegal switch |%s| ignored\n", arg);
        break;
    }
  }
  // run_fennik sends argv[first_file] through argv[argc - 1] in order.
  o.first_file = i;
  if (i >= argc) {
    print_fennik_usage();
    o.exit_status = 1;
  }
  return o;
}
