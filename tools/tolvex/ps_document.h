// The PostScript document around the pages: header with the prologue, the
// copies line, each page's frame and page end, and the trailer.
#pragma once

#include <cstdio>
#include <string>

enum class orientation { landscape, portrait };

// Where the prologue is looked for, in order: the name as given; in the
// directory named by ZEL; in TOLVEX's own directory; in the kit's data
// directory beside it (../share/sakit/). Empty when none exists.
std::string find_prologue(const std::string& name, const std::string& program_directory);

// The prologue beside the running program (links resolved) or in its data
// directory; never one of the current folder or of ZEL, for commands that run
// in folders others may write to. Empty when there is none.
std::string installed_prologue(const std::string& name);

// Writes the header lines and copies the prologue file's contents. False
// (after its message) when the prologue cannot be found or opened.
bool write_header(FILE* out, orientation o, const std::string& prologue_name,
                  const std::string& program_directory);
void write_copies(FILE* out, int copies);
void write_frame(FILE* out);
void write_page_end(FILE* out);
void write_trailer(FILE* out);

// "Sat Dec 12 09:05:03 2026": weekday, month, two-digit day, time, year.
std::string creation_date();
