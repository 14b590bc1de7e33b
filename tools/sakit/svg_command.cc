/*
 * Reads the command line into a folder setting that defaults to the current directory, loads the
 * named diagrams with the dictionary and parent loading turned off, and renders each one as an SVG
 * text that begins with an XML declaration. It then creates the directory, takes a lock on that
 * folder and writes all the files.
 */
#include "tools/sakit/svg_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "sa/project/project.h"
#include "sa/svg/svg_writer.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/site_pages.h"

namespace {

const char kSvgUsage[] =
    "Usage: sakit svg [-o DIR] [--no-wait] [--follow-links]\n                 [DFD_number[*] ... | "
    "MODEL.sa]\n";

}  // namespace

int run_svg_command(int argc, const char* const* argv) {
  folder_command_line c;
  c.directory = ".";
  const command_texts texts{
      "svg", kSvgUsage,
      "\nWrites each diagram as a standalone SVG file into DIR (the current\n"
      "directory by default): diagram-0.svg, diagram-0.3.svg, diagram-context.svg.\n"};
  if (outcome read = read_folder_command(argc, argv, texts, false, c); stops(read))
    return read.status;
  load_options options = c.loading();
  options.dictionary = false;
  options.parents = false;
  project p;
  if (outcome loaded = load_for_command(c.diagrams, options, true, p); stops(loaded))
    return loaded.status;
  std::vector<planned_file> files;
  for (const project_diagram& d : p.diagrams) {
    std::string page = diagram_page(d.number);
    // The page name loses its last five characters, ".html": "diagram-0.3.html" becomes
    // "diagram-0.3.svg".
    std::string name = page.substr(0, page.size() - 5) + ".svg";
    files.push_back({c.directory + "/" + name,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + diagram_svg(d) + "\n"});
  }
  if (stops(make_directories(c.directory))) return 2;
  // The lock object lives to the end of the function, so the files are written while it is held.
  folder_lock lock(c.directory, c.wait, tell);
  if (stops(lock.result()) || stops(write_files(files))) return 2;
  // Diagrams that could be read are still written, but any unreadable file makes the exit status
  // 2.
  return p.unreadable_files > 0 ? 2 : 0;
}
