// Opening an input and telling how its reading ended.
//
// On Linux fopen succeeds on a directory, and a read that fails looks like the
// end of the text to stdio. A tool must never take either for an empty or a
// whole file, so inputs are opened here and checked once read.
#pragma once

#include <cstdio>
#include <string>

// Opens `name` for reading, or returns nullptr with errno set. A directory,
// or a file whose first read fails, is refused here like a file that cannot
// be opened: nothing of it could be read.
FILE* open_input(const char* name);

// Opens `name` for reading only when it is a regular file (links followed).
// A device, a FIFO or a directory is refused at once, without waiting on it
// or reading it: a project's inputs are files, and /dev/zero or a FIFO in
// their place would hang the run or fill its memory. On failure returns
// nullptr and sets `reason` to what to tell the user.
FILE* open_regular_input(const char* name, const char*& reason);

// "Error reading NAME: REASON", for a read that failed after some text had
// been read (`error` is the errno value): the text, and the text printed on
// the diagnostic error stream.
std::string read_error_text(const char* name, int error);
void report_read_error(const char* name, int error);
