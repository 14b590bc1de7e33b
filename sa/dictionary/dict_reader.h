// The dictionary reader: parses the notation entry by entry and builds the
// dictionary store, reporting syntax errors and redefinitions on the
// diagnostic error stream.
#pragma once

#include "sa/text/text_reader.h"

// Entries read, erroneous ones included, and erroneous entries plus ignored
// redefinitions, of the last read_dictionary.
extern int dict_entry_count;
extern int dict_error_count;

// Reads `in` to its end into the store. 0 when the text was read to its end;
// 1 when reading was abandoned (end of input while recovering from a syntax
// error, or nesting too deep). What was built stays in the store. The caller
// opens and closes the stream.
int read_dictionary(text_reader& in);

// Deepest nesting of brackets, braces and parentheses that is read; one more
// level gives the "yacc stack overflow" message.
constexpr int kMaxDictNesting = 72;

// Restores the counts to their start-of-program values.
void dict_reader_reset();
