// Opening an input and telling how its reading ended.
//
// On Linux fopen succeeds on a directory, and a read that fails looks like the
// end of the text to stdio. A tool must never take either for an empty or a
// whole file, so inputs are opened here and checked once read.
#pragma once

#include <cstdio>

// Opens `name` for reading, or returns nullptr with errno set. A directory,
// or a file whose first read fails, is refused here like a file that cannot
// be opened: nothing of it could be read.
FILE* open_input(const char* name);

// "Error reading NAME: REASON" on the diagnostic error stream, for a read
// that failed after some text had been read (`error` is the errno value).
void report_read_error(const char* name, int error);
