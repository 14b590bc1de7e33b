// Finishing an output so that a failed write is never reported as success.
//
// stdio keeps a failed write to itself until the stream is flushed or asked,
// so every tool finishes each output here: the pending text is flushed, the
// stream's error is checked, and a file is closed, each with its result.
#pragma once

#include <cstdio>
#include <string>

// Makes writing past the file size limit (ulimit -f) fail with EFBIG instead
// of killing the program, so the failure reaches the checks here.
void report_file_size_limit_as_error();

// Flushes `out` in the middle of the work. The reason of a failure is kept
// for finish_output, since stdio forgets it.
bool flush_output(FILE* out);

// Flushes `out`, checks it, and closes it unless `close` is false (standard
// output stays open). On any failure prints "Error writing NAME: REASON" on
// the diagnostic error stream and returns false.
bool finish_output(FILE* out, const char* name, bool close = true);
// The same, saying nothing: the errno value of the failure, or 0.
int output_failure(FILE* out, bool close = true);
// "Error writing NAME: REASON" (`error` the errno value).
std::string write_error_text(const char* name, int error);

// The same message, for a writer that checks its writes itself.
void report_write_error(const char* name, int error);
