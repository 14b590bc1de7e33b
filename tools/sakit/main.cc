// sakit: the kit's commands over a whole project, one subcommand each.
#include <cstdio>
#include <cstring>

#include "sa/platform/output_file.h"
#include "tools/sakit/check_command.h"
#include "tools/sakit/version.h"

namespace {

const char kUsage[] =
    "Usage: sakit COMMAND [OPTION...] [DFD_number[*] ...]\n"
    "\n"
    "Commands, run in a project directory (diagram files and data.dct):\n"
    "  check    check the project by the rules of structured analysis\n"
    "\n"
    "  sakit COMMAND --help   the options of a command\n"
    "  sakit --help           this text\n"
    "  sakit --version        the version\n";

}  // namespace

int main(int argc, char** argv) {
  report_file_size_limit_as_error();
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(command, "--version") == 0) {
    std::printf("sakit %s\n", kSakitVersion);
    return 0;
  }
  if (std::strcmp(command, "check") == 0) return run_check_command(argc - 1, argv + 1);
  std::fprintf(stderr, "sakit: unknown command '%s'\n%s", command, kUsage);
  return 2;
}
