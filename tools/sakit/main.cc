// sakit: the kit's commands over a whole project, one subcommand each.
#include <cstdio>
#include <cstring>

#include "sa/layout/graphviz_leaks.h"
#include "sa/platform/output_file.h"
#include "sa/text/encoding.h"
#include "tools/sakit/check_command.h"
#include "tools/sakit/doc_command.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/layout_command.h"
#include "tools/sakit/rename_command.h"
#include "tools/sakit/site_command.h"
#include "tools/sakit/svg_command.h"
#include "tools/sakit/text_command.h"
#include "tools/sakit/version.h"
#include "tools/sakit/watch_command.h"

namespace {

// Printed to standard error when no command is given or the command is unknown, and to standard
// output for --help.
const char kUsage[] =
    "Usage: sakit COMMAND [OPTION...] [DFD_number[*] ...]\n"
    "\n"
    "Commands, run in a project directory (diagram files and data.dct):\n"
    "  check    check the project by the rules of structured analysis\n"
    "  layout   lay a model written as text out into diagram files\n"
    "  text     write diagram files as model text\n"
    "  site     write the project as a web site that opens from disk\n"
    "  svg      write the diagrams as SVG files\n"
    "  rename   rename a data name throughout the project\n"
    "  doc      write the whole analysis as one PDF\n"
    "  watch    serve the site live from the model; drag shapes to pin them\n"
    "\n"
    "  sakit COMMAND --help   the options of a command\n"
    "  sakit --help           this text\n"
    "  sakit --version        the version\n";

}  // namespace

// LeakSanitizer calls these hooks at start-up: the first hands it kGraphvizLeakSuppressions as its
// suppression list, the second sets print_suppressions=0 so matched suppressions are not listed in
// its report.
extern "C" const char* __lsan_default_suppressions() { return kGraphvizLeakSuppressions; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

namespace {

// Returns 2 for a missing or unknown command, otherwise the subcommand's own status. Each
// subcommand gets argv shifted by one, so its argv[0] is its own name: for `sakit check 1` it sees
// argc 2 and argv {"check", "1"}.
int run_command(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* command = argv[1];
  // Only argv[1] is tested for --help and --version; later words belong to the subcommand, so
  // `sakit check --help` reaches run_check_command.
  if (std::strcmp(command, "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (std::strcmp(command, "--version") == 0) {
    std::printf("sakit %s\n", kSakitVersion);
    return 0;
  }
  if (std::strcmp(command, "check") == 0) return run_check_command(argc - 1, argv + 1);
  if (std::strcmp(command, "layout") == 0) return run_layout_command(argc - 1, argv + 1);
  if (std::strcmp(command, "watch") == 0) return run_watch_command(argc - 1, argv + 1);
  if (std::strcmp(command, "doc") == 0) return run_doc_command(argc - 1, argv + 1);
  if (std::strcmp(command, "rename") == 0) return run_rename_command(argc - 1, argv + 1);
  if (std::strcmp(command, "text") == 0) return run_text_command(argc - 1, argv + 1);
  if (std::strcmp(command, "site") == 0) return run_site_command(argc - 1, argv + 1);
  if (std::strcmp(command, "svg") == 0) return run_svg_command(argc - 1, argv + 1);
  // The unknown name goes through printable so control characters in it are shown, not sent,
  // before the usage text follows.
  std::fprintf(stderr, "sakit: unknown command '%s'\n%s", printable(command, false).c_str(),
               kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Both set-ups run before any command, so every subcommand runs under them.
  report_file_size_limit_as_error();
  remove_temporary_files_on_signals();
  int status = run_command(argc, argv);
  // Help, version and findings go to standard output: a full disk there is
  // a failure too. A run that already failed on it has said so.
  if (status != 2 && !finish_output(stdout, "standard output", false)) status = 2;
  return status;
}
