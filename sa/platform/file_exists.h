// Whether a file exists: the kit's one existence test.
#pragma once

// True when something of that name exists (any kind of file).
bool file_exists(const char* path);
// True when it exists and is a regular file (links followed).
bool regular_file_exists(const char* path);
