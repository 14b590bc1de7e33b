// Runs a built program of the kit the way a user would: in a directory, with
// arguments and standard input, capturing standard output, standard error and
// the exit status.
#pragma once

#include <string>
#include <vector>

#include "testing/test_files.h"

// How long run_program and run_command let a program run before they kill
// it and report it as timed out.
constexpr int kRunTimeLimitSeconds = 300;

struct program_run {
  int status = -1;         // exit status, or 128 + signal number
  bool timed_out = false;  // killed after kRunTimeLimitSeconds
  std::string out;
  std::string err;
};

// `program` is the name of a binary in the build's bin directory (SAKIT_BIN).
program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input = "");

// The same for any program, by path or found on the PATH; `environment`
// entries ("NAME=value") are added to the program's environment.
program_run run_command(const std::string& path, const std::vector<std::string>& args,
                        const std::string& directory, const std::string& input = "",
                        const std::vector<std::string>& environment = {});

// A program started in the background, for tests that talk to it while it
// runs (over a pseudo-terminal, say). Its output is collected by finish().
class spawned_program {
 public:
  // With `terminal` (a pseudo-terminal's device), the program gets it as its
  // controlling terminal, as if a user had started it there.
  spawned_program(const std::string& path, const std::vector<std::string>& args,
                  const std::string& directory, const std::vector<std::string>& environment = {},
                  const std::string& terminal = "");
  ~spawned_program();
  void signal(int sig);
  // Waits up to `seconds` for the program to end (then kills it) and returns
  // what it wrote and its exit status.
  program_run finish(int seconds = 20);

 private:
  int pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// In a forked child: changes to `directory`, adds `environment` and runs
// `path` (found on the PATH) with `args`; never returns.
[[noreturn]] void exec_in_child(const std::string& path, const std::vector<std::string>& args,
                                const std::string& directory,
                                const std::vector<std::string>& environment);

// The build's bin directory.
std::string bin_dir();

// True when Ghostscript interprets the PostScript file without any error;
// `messages` receives what it printed.
bool ghostscript_accepts(const std::string& file, std::string* messages = nullptr);

// The source tree (SAKIT_SOURCE), for fixtures and the example project.
std::string source_dir();
