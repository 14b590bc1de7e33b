#include "tools/sakit/text_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sa/model/model_writer.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/load_report.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/model_of_project.h"

namespace {

const char kTextUsage[] =
    "Usage: sakit text [DFD_number[*] ...] [-o MODEL.sa] [--no-wait]\n"
    "                  [--follow-links]\n";

}  // namespace

int run_text_command(int argc, const char* const* argv) {
  std::vector<std::string> diagrams;
  std::string output;
  bool wait = true, follow_links = false;
  const command_texts texts{
      "text", kTextUsage,
      "\nWrites the diagram files of the current directory (-1*, all of them, by\n"
      "default) as model text, every position and size stated, on standard output\n"
      "or into MODEL.sa. sakit layout of that text writes the same files again.\n"};
  outcome arguments_read = read_arguments(argc, argv, texts,
                                          {{"-o", "a file name", sets(output)},
                                           {kNoWaitOption, nullptr, sets(wait, false)},
                                           {kFollowLinksOption, nullptr, sets(follow_links)}},
                                          [&](const std::string& argument) {
                                            diagrams.push_back(argument);
                                            return std::string();
                                          });
  if (stops(arguments_read)) return arguments_read.status;
  load_options options;
  options.dictionary = false;
  options.parents = false;
  options.follow_outside_links = follow_links;
  project p = load_project(diagrams, options);
  stops(load_problem_lines(p));
  if (p.unknown_arguments > 0) return 2;
  if (p.diagrams.empty() && p.unreadable_files == 0) {
    // An empty model would pass for the text of a project.
    std::fprintf(diag_err(), "%s\n", kNoDiagramsHere);
    return 2;
  }
  // The model text is UTF-8; the diagram files are Latin-1.
  std::string text = latin1_to_utf8(write_model(model_of(p)));
  if (output.empty()) {
    // Every byte, NULs of a minispec too: the same text -o would write.
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!finish_output(stdout, "standard output", false)) return 2;
  } else {
    folder_lock lock(folder_of(output), wait, tell);
    if (stops(lock.result())) return 2;
    if (stops(write_files({{output, text}}, true))) return 2;
  }
  if (p.unreadable_files > 0) return 2;
  // A diagram the reader could not read whole gives a model without what it
  // dropped: that is no clean result.
  for (const project_diagram& d : p.diagrams) {
    if (d.reader_flags != 0 || !d.reader_messages.empty()) return 1;
  }
  return 0;
}
