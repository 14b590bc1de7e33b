// The tool shell that FLOWADD and FLOWCHK share: switches, the dictionary
// phase, the expansion of diagram arguments, reading and releasing one
// diagram, the end of the run.
#pragma once

#include <cstdint>
#include <functional>

struct shell_settings {
  std::int16_t verbosity = 0;
  bool ignore_case = false;
  int diagram_counter = 0;      // diagrams begun, numbering the "Parsing DFD" lines
  int unreadable_diagrams = 0;  // diagrams whose reading failed part way
};
// The run's settings; the debug level is the process-wide debug_level.
extern shell_settings shell;

// The settings and the debug level back to their start-of-program values.
void shell_reset();

// The dictionary every run reads and FLOWADD appends to.
constexpr const char* kDictionaryName = "data.dct";
// The diagram argument used when none is given: every diagram.
constexpr const char* kDefaultArgument = "-1*";

// Applies the switches from argv[1] on; returns the index of the first
// diagram argument (argc when there is none).
int parse_switches(int argc, const char* const* argv);

// Reads the dictionary into the store; false when it cannot be opened or a
// read fails part way (it is then reported): a part of a dictionary is never
// taken for the whole.
bool load_dictionary(const char* name);

// The file name list of one diagram argument (a number, optionally followed
// by "*" for the diagrams below it too), or none. The caller releases it
// with sa_free.
char* expand_argument(const char* argument);

// Reads one diagram file into the object lists and the title. False when it
// cannot be opened, or when a read fails part way: that is reported, counted
// in shell.unreadable_diagrams, and what was read must not be used.
bool read_diagram_file(const char* name);

// Releases the diagram in memory and empties its title.
void release_diagram();

// The end of the run: the store's release, the last heap check and memory
// report.
void finish_run();

// Calls `each` for every diagram file of every argument from `first` on (the
// default argument when there is none) that was read whole, with the diagram
// in memory. `each` returns false to end the walk.
void for_each_diagram(int argc, const char* const* argv, int first,
                      const std::function<bool(const char* file_name)>& each);
