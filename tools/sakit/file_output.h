// Writing the files a command makes so that a failed run leaves the old
// files whole: each is written to a temporary name beside its place, and all
// are renamed into place only when every one was written.
#pragma once

#include <string>
#include <vector>

struct planned_file {
  std::string path;
  std::string text;
};

// Writes the files; false, with the reason reported on the diagnostic error
// stream, when any could not be written (none is then changed).
bool write_files(const std::vector<planned_file>& files);
