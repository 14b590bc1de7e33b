/*
 * Turns the problems a project met while loading into lines on an outcome: one line per problem,
 * except reader output, which becomes one line per message. File names and reader output pass
 * through printable, so control characters in them are shown rather than sent to the terminal.
 */
#include "tools/sakit/load_report.h"

#include <string_view>

#include "sa/text/encoding.h"
#include "sa/text/input_file.h"

namespace {

// A reader's output, one message a line, as the other tools show it.
void add_lines(const std::string& text, outcome& o) {
  // Splits on '\n': a trailing newline adds no empty last line, two newlines in a row give one
  // empty line, and empty text gives nothing.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    o.say(printable(std::string_view(text).substr(start, end - start), true, 4096));
    start = end + 1;
  }
}

}  // namespace

outcome load_problem_lines(const project& p) {
  outcome o;
  for (const load_problem& problem : p.problems) {
    std::string file = printable(problem.file, false, 4096);
    switch (problem.what) {
      case load_problem::kind::cannot_read:
        o.say("sakit: cannot read " + file + ": " + problem.text);
        break;
      case load_problem::kind::read_failed:
        o.say(read_error_text(file.c_str(), problem.error));
        break;
      case load_problem::kind::no_diagram:
        // Here the name goes through printable without the 4096 argument that the other cases
        // pass.
        o.say("sakit: no diagram " + printable(problem.file, false));
        break;
      case load_problem::kind::no_dictionary:
        o.say("sakit: no " + file + " here: the rules that need the dictionary are skipped");
        break;
      case load_problem::kind::reader_output:
        add_lines(problem.text, o);
        break;
      case load_problem::kind::outside_link:
        o.say("sakit: warning: " + file +
              " is a link to a file outside the project folder: not read (--follow-links "
              "reads it)");
        break;
    }
  }
  return o;
}
