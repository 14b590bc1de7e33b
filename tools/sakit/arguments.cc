/*
 * Reads a sakit subcommand's arguments against a table of options. A --help anywhere wins before
 * anything else is checked. Otherwise each argument is matched to the first option in table order,
 * either exactly or as name=value; anything else goes to the positional callback unless it looks
 * like an option. A non-empty message from any callback stops the reading as a usage error with
 * status 2. The callbacks from sets and one_model keep references, so the variables they write
 * must outlive the reading.
 */
#include "tools/sakit/arguments.h"

#include <cstring>

#include "sa/text/encoding.h"
#include "tools/sakit/file_output.h"

namespace {

// A text of whole lines as the last line of an outcome, which ends each line.
std::string without_last_newline(std::string text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

outcome usage_error(const command_texts& command, const std::string& why) {
  outcome o = stopped(2, "sakit " + std::string(command.name) + ": " + why);
  return o.say(without_last_newline(std::string(command.usage) + command.after_error));
}

outcome read_arguments(int argc, const char* const* argv, const command_texts& command,
                       const std::vector<command_option>& options,
                       const std::function<std::string(const std::string& argument)>& positional) {
  // Scanned first, so "sakit x --bogus --help" prints the help rather than an error.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      outcome answer;
      answer.finished = true;
      return answer.say(without_last_newline(std::string(command.usage) + command.help));
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    const command_option* option = nullptr;
    std::string value;
    bool joined = false;
    for (const command_option& o : options) {
      std::size_t n = std::strlen(o.name);
      if (arg == o.name) {
        option = &o;
      } else if (o.value_needed && arg.size() > n && arg.compare(0, n, o.name) == 0 &&
                 arg[n] == '=') {
        option = &o;
        value = arg.substr(n + 1);
        joined = true;
      }
      if (option) break;
    }
    std::string why;
    if (option == nullptr) {
      why = is_option(arg) ? "unknown option '" + printable(arg, false) + "'" : positional(arg);
    } else if (option->value_needed == nullptr) {
      why = option->take("");
    } else {
      // A separate value takes the next argument. With no next argument, or an empty joined value,
      // the option reports what it needs.
      if (!joined && i + 1 < argc) value = argv[++i];
      why = value.empty() ? std::string(option->name) + " needs " + option->value_needed
                          : option->take(value);
    }
    if (!why.empty()) return usage_error(command, why);
  }
  return {};
}

std::function<std::string(const std::string&)> sets(bool& flag, bool value) {
  return [&flag, value](const std::string&) {
    flag = value;
    return std::string();
  };
}

std::function<std::string(const std::string&)> sets(std::string& text) {
  return [&text](const std::string& value) {
    text = value;
    return std::string();
  };
}

std::function<std::string(const std::string&)> one_model(std::string& model_file) {
  return [&model_file](const std::string& argument) {
    // A second positional argument is refused.
    if (!model_file.empty()) return std::string("one model at a time");
    model_file = argument;
    return std::string();
  };
}

outcome read_folder_command(int argc, const char* const* argv, const command_texts& command,
                            bool with_case, folder_command_line& c) {
  std::vector<command_option> options = {
      {"-o", "a directory", sets(c.directory)},
      {kNoWaitOption, nullptr, sets(c.wait, false)},
      {kFollowLinksOption, nullptr, sets(c.follow_links)},
  };
  if (with_case) options.push_back({"-i", nullptr, sets(c.ignore_case)});
  return read_arguments(argc, argv, command, options, [&](const std::string& argument) {
    c.diagrams.push_back(argument);
    return std::string();
  });
}
