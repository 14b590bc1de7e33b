// What the sakit commands share in reading their arguments.
#pragma once

#include <string>
#include <vector>

// True for an option: an argument that begins with "-" and is not the
// context diagram's number ("-1", "-1*"), which is a diagram argument.
inline bool is_option(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && arg != "-1" && arg.rfind("-1*", 0) != 0;
}

// The option of the commands that read a project: read files that are links
// to files outside the project folder.
constexpr const char* kFollowLinksOption = "--follow-links";

// The arguments of a command that reads a project and writes into a folder
// (`sakit site`, `sakit svg`): -o DIR, --no-wait, --follow-links, -i where
// the command compares names, and the diagrams or model it is given.
struct folder_command_line {
  std::string directory;
  bool ignore_case = false;
  bool wait = true;
  bool follow_links = false;
  std::vector<std::string> diagrams;
};

// Reads them into `c` (its directory already the default); false, after the
// message and `usage`, for a usage error.
bool parse_folder_command(int argc, const char* const* argv, const char* usage, bool with_case,
                          folder_command_line& c);
