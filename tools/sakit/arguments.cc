#include "tools/sakit/arguments.h"

#include <cstdio>

#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "tools/sakit/file_output.h"

bool parse_folder_command(int argc, const char* const* argv, const char* usage, bool with_case,
                          folder_command_line& c) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-o") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(diag_err(), "sakit %s: -o needs a directory\n%s", argv[0], usage);
        return false;
      }
      c.directory = argv[++i];
    } else if (arg == kNoWaitOption) {
      c.wait = false;
    } else if (arg == kFollowLinksOption) {
      c.follow_links = true;
    } else if (arg == "-i" && with_case) {
      c.ignore_case = true;
    } else if (is_option(arg)) {
      std::fprintf(diag_err(), "sakit %s: unknown option '%s'\n%s", argv[0],
                   printable(arg, false).c_str(), usage);
      return false;
    } else {
      c.diagrams.push_back(arg);
    }
  }
  return true;
}
