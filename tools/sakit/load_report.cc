#include "tools/sakit/load_report.h"

#include <cstdio>
#include <string_view>

#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"

namespace {

// A reader's output, one message a line, as the other tools show it.
void show_lines(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::fprintf(diag_err(), "%s\n",
                 printable(std::string_view(text).substr(start, end - start), true, 4096).c_str());
    start = end + 1;
  }
}

}  // namespace

void report_load_problems(const project& p) {
  for (const load_problem& problem : p.problems) {
    std::string file = printable(problem.file, false, 4096);
    switch (problem.what) {
      case load_problem::kind::cannot_read:
        std::fprintf(diag_err(), "sakit: cannot read %s: %s\n", file.c_str(), problem.text.c_str());
        break;
      case load_problem::kind::read_failed:
        report_read_error(file.c_str(), problem.error);
        break;
      case load_problem::kind::no_diagram:
        std::fprintf(diag_err(), "sakit: no diagram %s\n", printable(problem.file, false).c_str());
        break;
      case load_problem::kind::no_dictionary:
        std::fprintf(diag_err(),
                     "sakit: no %s here: the rules that need the dictionary are skipped\n",
                     file.c_str());
        break;
      case load_problem::kind::reader_output:
        show_lines(problem.text);
        break;
      case load_problem::kind::outside_link:
        std::fprintf(diag_err(),
                     "sakit: warning: %s is a link to a file outside the project folder: not "
                     "read (--follow-links reads it)\n",
                     file.c_str());
        break;
    }
  }
}
