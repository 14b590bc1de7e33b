// A whole leveled project in memory: every diagram of the arguments read with
// the diagram reader, its objects copied out of the object lists with the
// line they came from, the links between a child diagram and its parent
// process, and the data dictionary when there is one. What the check, text
// and site commands share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sa/dictionary/dict_reader.h"
#include "sa/project/project_diagram.h"

// What loading met that the caller is to report; load_project prints
// nothing itself.
struct load_problem {
  enum class kind {
    cannot_read,    // `text` the reason: "sakit: cannot read FILE: REASON"
    read_failed,    // a read failed part way: "Error reading FILE: REASON"
    no_diagram,     // `file` is an argument that names no diagram
    no_dictionary,  // there is no data.dct
    reader_output,  // `text` is what a reader printed about `file`, as it printed it
    outside_link,   // `file` is a link out of the project folder, not followed
  };
  kind what;
  std::string file;
  std::string text;
  int error = 0;  // read_failed: the errno value
};

// A minispec: what a process does, as free text (Latin-1) the kit
// reads and never rewrites.
struct project_minispec {
  std::string file;    // "01.MS3" as on disk, or the model text it is written in
  std::string number;  // its diagram's number: "0.1"
  int process = -1;    // its process's number
  int line = 1;        // where its text begins in `file`
  int column = 1;      // where each of its lines begins there
  std::string text;
};

// The minispec file of a process, whether or not it exists: "01.MS3" for
// process 3 of diagram 0.1; empty when the number cannot have one.
std::string minispec_name(const std::string& number, int process);

struct project {
  std::vector<project_diagram> diagrams;  // in the order the arguments give them
  // The minispecs of the diagrams loaded (of the whole project when no
  // argument narrows it), in the order of their files.
  std::vector<project_minispec> minispecs;
  std::vector<load_problem> problems;  // in the order they were met
  // The dictionary reader's problems and the lines where names were first
  // used, for the dictionary's own findings.
  dict_reading dictionary;
  bool has_dictionary = false;
  // Files that could not be read (the reason was reported).
  int unreadable_files = 0;
  // Diagram arguments that name no diagram ("sakit: no diagram X" was
  // reported).
  int unknown_arguments = 0;
  // Links to files outside the project folder are read only when asked.
  bool follow_outside_links = false;

  // The diagram of a number, or -1.
  int find(const std::string& number) const;
};

// Reads the diagrams of `arguments` (diagram numbers with an optional "*";
// "-1*" when there are none) from the current directory, each once, and
// data.dct when it exists, into the dictionary store (`ignore_case` selects
// the comparison). What the readers print and every file that cannot be
// read are kept in `problems`, not printed. When a diagram's parent is not among the
// arguments but its file is there, the parent is read too, so the child can
// be balanced against it: it is marked `context_only`.
struct load_options {
  bool ignore_case = false;
  bool dictionary = true;  // read data.dct (and say when there is none)
  bool parents = true;     // read the parents the arguments leave out
  bool minispecs = true;   // read the minispec files
  // Read a project file that is a link to a file outside the project folder
  // (otherwise it is left out with a warning: a link planted in a shared
  // folder must not publish a file of the machine's).
  bool follow_outside_links = false;
};
//
// Loading starts the modules it reads into afresh (the dictionary store and
// reader, the diagram module, SAUTIL): what an earlier project left there is
// gone. The project's diagrams are values of its own; the dictionary lives
// in the process-wide store and stays valid until the next load_project (or
// a reset of the store), and so do name_meanings built over it and any
// entry pointer taken from it. Inputs must be regular files: a device, a
// FIFO or a folder is refused without being read.
project load_project(const std::vector<std::string>& arguments, const load_options& options);

// One diagram file read on its own, at any path (the drawing an earlier
// layout wrote); none when it cannot be read, or the reader had anything to
// say about it. It starts the diagram module afresh, as load_project does.
std::optional<project_diagram> read_diagram_file(const std::string& path);

// A project from a model text (read with read_model, no errors) in `file`:
// each diagram of the model as if read from its diagram file, its objects at
// their statements' lines and columns with the analyst's own ids, the
// allowances of its comments; the dictionary read as load_project reads it.
// Positions and sizes are those the model states (or a layout filled in).
struct model;
project load_model_project(const model& m, const std::string& file, std::string_view text,
                           const load_options& options);

// The number of the diagram that holds the parent process of `number`, and
// that process's number: "0.1.3" gives "0.1" and 3, "0" gives "-1" and -1
// (the context diagram's single process). False for "-1".
bool parent_of(const std::string& number, std::string& parent_number, int& process);
