// What the sakit commands share in reading their arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sa/project/project.h"
#include "tools/sakit/outcome.h"

// True for an option: an argument that begins with "-" and is not the
// context diagram's number ("-1", "-1*"), which is a diagram argument.
inline bool is_option(const std::string& arg) {
  return arg.size() > 1 && arg[0] == '-' && arg != "-1" && arg.rfind("-1*", 0) != 0;
}

// The option of the commands that read a project: read files that are links
// to files outside the project folder.
constexpr const char* kFollowLinksOption = "--follow-links";

// One option of a command: a flag, or one that takes a value (the next
// argument, or joined: --format=json). `take` records it and returns why
// the value is refused, or an empty text.
struct command_option {
  const char* name;
  const char* value_needed;  // what its value is ("a directory"); null for a flag
  std::function<std::string(const std::string& value)> take;
};

// What a command says about itself.
struct command_texts {
  const char* name;              // "layout"
  const char* usage;             // "Usage: sakit layout ...\n"
  const char* help;              // printed after the usage for --help
  const char* after_error = "";  // printed after the usage on a usage error
};

// Reads a command's arguments the one way every sakit command reads them:
// --help prints the usage and the help; an option takes its value; every
// other argument (the context diagram's "-1" among them) goes to
// `positional`, which returns why it is refused, if it is. A usage error is
// said as "sakit NAME: WHY", then the usage. Goes on, finishes with the
// usage and help as its answer after --help, or stops with 2 after a usage
// error.
outcome read_arguments(int argc, const char* const* argv, const command_texts& command,
                       const std::vector<command_option>& options,
                       const std::function<std::string(const std::string& argument)>& positional);

// A command's arguments refused: "sakit NAME: WHY", then the usage (and
// what the command says after a usage error); stops with 2.
outcome usage_error(const command_texts& command, const std::string& why);

// An option's `take` for a flag or a text that is only recorded.
std::function<std::string(const std::string&)> sets(bool& flag, bool value = true);
std::function<std::string(const std::string&)> sets(std::string& text);
// A `positional` for a command that takes one model: the first argument is
// it, a second is refused.
std::function<std::string(const std::string&)> one_model(std::string& model_file);

// The arguments of a command that reads a project and writes into a folder
// (`sakit site`, `sakit svg`): -o DIR, --no-wait, --follow-links, -i where
// the command compares names, and the diagrams or model it is given.
struct folder_command_line {
  std::string directory;
  bool ignore_case = false;
  bool wait = true;
  bool follow_links = false;
  std::vector<std::string> diagrams;

  // How the project is to be read, as these options ask.
  load_options loading() const {
    load_options o;
    o.ignore_case = ignore_case;
    o.follow_outside_links = follow_links;
    return o;
  }
};

// Reads them into `c` (its directory already the default): as
// read_arguments.
outcome read_folder_command(int argc, const char* const* argv, const command_texts& command,
                            bool with_case, folder_command_line& c);
