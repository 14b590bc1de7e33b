// The dictionary reader: parses the notation entry by entry and builds the
// dictionary store, reporting syntax errors and redefinitions on the
// diagnostic error stream.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sa/text/text_reader.h"

struct dict_entry;

// Entries read, erroneous ones included, and erroneous entries plus ignored
// redefinitions, of the last read_dictionary.
extern int dict_entry_count;
extern int dict_error_count;

// Reads `in` to its end into the store. 0 when the text was read to its end;
// 1 when reading was abandoned (end of input while recovering from a syntax
// error, or nesting too deep). What was built stays in the store. The caller
// opens and closes the stream.
int read_dictionary(text_reader& in);

// A problem the reader reported: the line it names (the reader's counter,
// which calls the first line of the file line 0) and the message as printed
// (without its line feed); `syntax` for a syntax error or too deep a
// nesting, not for an ignored redefinition.
struct dict_problem {
  int line = 0;
  bool syntax = true;
  std::string text;
  // A redefinition: the entry's name, and the line of the definition that
  // stands (-1 when unknown).
  std::string name;
  int first_line = -1;
};
// What a caller that checks the dictionary keeps of a reading: its problems,
// and for each entry that a reference made (a name used before, or without,
// a definition) the line of that first use.
struct dict_reading {
  std::vector<dict_problem> problems;
  std::vector<std::pair<const dict_entry*, int>> first_references;
  // Each definition that stands, with the line its entry began on.
  std::vector<std::pair<const dict_entry*, int>> definitions;
  // Entries a syntax error dropped: what they define is unknown, not
  // absent. The lines from the entry's start to the error.
  struct dropped_entry {
    const dict_entry* entry = nullptr;
    int first_line = 0;
    int error_line = 0;
  };
  std::vector<dropped_entry> dropped;
};
// Reads as read_dictionary does and also fills `reading`.
int read_dictionary(text_reader& in, dict_reading* reading);

// Deepest nesting of brackets, braces and parentheses that is read; one more
// level gives the "yacc stack overflow" message.
constexpr int kMaxDictNesting = 72;

// Restores the counts to their start-of-program values.
void dict_reader_reset();
