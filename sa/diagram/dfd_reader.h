// The diagram file reader: fills the object lists and the title of the
// diagram in memory from one diagram file and returns its problem flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sa/text/text_reader.h"

enum : std::uint16_t {
  DFD_DUPLICATE = 0x0010,
  DFD_UNDEFINED = 0x0020,
  DFD_UNKNOWN_END = 0x0080,
  DFD_NO_ROUTE_MEMORY = 0x0400,
  DFD_SKIPPED_LINE = 0x0800,
};

// The coordinate scale every tool uses: the file's units are 1/11000 of the
// page width and 1/8000 of its height.
extern std::int16_t x_scale_min, x_scale_max, y_scale_min, y_scale_max;

// Reads `in` to its end into the (empty) object lists and the title. Messages
// and the trace go to the diagnostic streams. The caller closes the stream.
std::uint16_t parse_dfd(text_reader& in);

// A problem the reader reported, where it lies.
struct dfd_problem {
  int line = 0;     // the line of the object being read (or of the text at fault)
  char letter = 0;  // the object's letter and number, when they were read
  int number = -1;
  std::string text;  // the message as printed, without its line feed
};

// Reads as parse_dfd does and also hands each problem it prints (not the
// trace) to `problems`.
std::uint16_t parse_dfd(text_reader& in, std::vector<dfd_problem>* problems);

// Reads an open diagram file in text mode, as every tool reads one: the
// reader's flags, and in `read_error` the errno value of a read that failed
// part way (0 when the file was read whole). The caller closes `in`.
std::uint16_t read_dfd_file(FILE* in, int& read_error,
                            std::vector<dfd_problem>* problems = nullptr);

// Starts the diagram module afresh, as at the start of a program: the object
// lists released, the title emptied, the list index cache cleared, the trace
// count at 0 and the coordinate scale at the kit's own.
void dfd_state_reset();
