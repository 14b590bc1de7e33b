#include "tools/tolvex/tolvex.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/geometry/page.h"
#include "sa/geometry/psclip.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/console_keys.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/memory.h"
#include "sa/platform/memory_figures.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/tolvex/page_contents.h"
#include "tools/tolvex/ps_document.h"
#include "tools/tolvex/tolvex_options.h"

namespace {

// Problem flags that keep a diagram from being drawn.
constexpr std::uint16_t kNoPage = 0x0730;

// The dotted number of the diagram being drawn, for its caption.
struct caption_number {
  char text[24] = {};
};

// TOLVEX's own directory: the text before the last separator of its path;
// when the path has none (found through PATH), the directory of the running
// program itself.
std::string program_directory(const char* argv0) {
  std::string path = argv0 ? argv0 : "";
  std::size_t sep = path.find_last_of("/\\");
  if (sep != std::string::npos) return path.substr(0, sep);
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "";
  std::string self(exe, static_cast<std::size_t>(n));
  return self.substr(0, self.find_last_of('/'));
}

void report_memory() {
  if (debug_level) std::fprintf(diag_out(), "Memory available: %u\n", memory_available());
}

// Reads one diagram file into the object lists; its problem flags, or
// kNoPage when the file cannot be opened or read whole (`unreadable` is
// then set for a read that failed part way).
std::uint16_t read_diagram(const char* name, caption_number& caption, bool& unreadable) {
  FILE* in = open_input(name);
  if (in == nullptr) {
    std::fprintf(diag_err(), "Can't open DFD file %s! Skipping...\n", name);
    return kNoPage;
  }
  int read_error;
  std::uint16_t flags = read_dfd_file(in, read_error);
  std::fclose(in);
  if (read_error != 0) {
    report_read_error(name, read_error);
    unreadable = true;
    flags = kNoPage;
  }
  const char* number = file_name_to_dfd_number(name);
  std::snprintf(caption.text, sizeof caption.text, "%s", number ? number : "");
  report_memory();
  return flags;
}

void wait_for_key() {
  std::fputs("Between diagrams: Strike any key to continue...", diag_err());
  std::fflush(diag_err());
  if (console_open()) {
    console_read_key();
    console_close();
  }
  std::fputs("Continuing.\n", diag_err());
}

}  // namespace

int run_tolvex(int argc, const char* const* argv) {
  std::string directory = program_directory(argc > 0 ? argv[0] : nullptr);
  std::fprintf(diag_err(), "TOLVEX: PostScript for data flow diagrams, %s\n",
               "Version 1.05 Release 1");
  std::fprintf(diag_err(), "%35s%s\n", "", "part of sakit, the structured-analysis kit");
  std::fprintf(diag_err(), "%35s%s\n", "", "diagrams in, one document out");

  use_drawing_scale();

  tolvex_options o = parse_tolvex_switches(argc, argv);
  if (o.exit_status >= 0) return o.exit_status;
  report_file_size_limit_as_error();

  FILE* out = diag_out();
  if (o.has_output) {
    out = std::fopen(o.output.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(diag_err(), "Can't open output file %s!\n", o.output.c_str());
      return 255;
    }
  }

  const char* out_name = o.has_output ? o.output.c_str() : "standard output";
  bool header_written = false;
  bool unreadable = false;
  for (int a = o.first_argument; a < argc; ++a) {
    std::string number;
    char* list = expand_diagram_argument(argv[a], &number);
    if (list == nullptr) {
      std::fprintf(diag_err(), "Can't find DFD(s): %s! Skipping...\n", number.c_str());
      continue;
    }
    if (!header_written) {
      if (!write_header(out, o.page, o.prologue, directory)) {
        sa_free(list);
        if (o.has_output) std::fclose(out);
        return 1;
      }
      if (o.copies > 1) write_copies(out, o.copies);
      header_written = true;
    }
    for (const char* name = list_first(list); *name; name = list_next(name)) {
      caption_number caption;
      std::uint16_t flags = read_diagram(name, caption, unreadable);
      if ((flags & kNoPage) == 0) {
        write_frame(out);
        draw_page_contents(out, caption.text, dfd_title);
        write_page_end(out);
      }
      if (o.wait && *list_next(name)) wait_for_key();
      free_object_lists();
      std::memset(dfd_title, 0, sizeof dfd_title);
      report_memory();
    }
    sa_free(list);
  }
  if (header_written) {
    if (o.copies > 1) write_copies(out, 1);
    write_trailer(out);
  }
  // A document that did not arrive whole is no success.
  if (!finish_output(out, out_name, o.has_output)) return 255;
  return unreadable ? 1 : 0;
}
