// What the sakit commands share in reading their arguments.
#pragma once

#include <string>

// True for an option: an argument that begins with "-" and is not the
// context diagram's number ("-1", "-1*"), which is a diagram argument.
inline bool is_option(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && arg != "-1" && arg.rfind("-1*", 0) != 0;
}

// The option of the commands that read a project: read files that are links
// to files outside the project folder.
constexpr const char* kFollowLinksOption = "--follow-links";
