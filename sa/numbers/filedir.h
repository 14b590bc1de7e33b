// The directory search under the diagram expansion.
//
// A file name list is one heap block holding names one after the other, each
// ended by a NUL, in ascending byte order, then an empty name. The caller
// owns it and releases it with sa_free.
#pragma once

// All ordinary files of the current directory that match `pattern` with the
// MS-DOS wildcard rules (8.3 names, "*" fills the rest of the base name or
// extension, "?" any one character, letter case ignored); names come back as
// they are on disk. No result when nothing matches or memory runs out before
// one name could be kept ("Out of memory in filedir!" on standard error).
char* find_files(const char* pattern);

// True when `name` matches `pattern` under the rules above.
bool dos_name_matches(const char* pattern, const char* name);

// Walking a list: the first name, and the name after `name`; an empty name
// ends the list.
inline const char* list_first(const char* list) { return list; }
const char* list_next(const char* name);

// Reports out of memory in the directory search.
void report_filedir_out_of_memory();
