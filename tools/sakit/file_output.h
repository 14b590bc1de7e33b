// Writing the files a command makes, safely in a folder others may write to.
//
// Each file is first written to a new temporary file in its own folder,
// created exclusively under an unpredictable name (never through a link an
// attacker planted), synced to the disk, and renamed into place only when
// every file of the run was written; the folder is synced after the renames.
// A run stopped by any signal whose default is to end the process removes its
// temporary files before it ends. One run at a time writes into a folder:
// each takes an advisory lock on the folder itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sakit/outcome.h"

struct planned_file {
  std::string path;
  std::string text;
};

// The folder a file path lies in, as the path names it ("out/", or "."
// for a bare name).
std::string folder_of(const std::string& path);

// Sets the handlers that remove the temporary files of a stopped run; once,
// at the start of the program.
void remove_temporary_files_on_signals();

// Makes `directory` and its parents; stops with "sakit: cannot make DIR:
// REASON" when it cannot be made.
outcome make_directories(const std::string& directory);

// An exclusive advisory lock (flock) on a folder, held while the object
// lives. A second run waits for the first, after a second giving `notice`
// the line to show while it waits ("sakit: waiting for another sakit run in
// DIR"); with `wait` false it does not wait: `result()` stops with "sakit:
// another sakit run is writing in DIR". A folder that cannot be opened is
// left unlocked (the writes then say why).
class folder_lock {
 public:
  folder_lock(const std::string& directory, bool wait,
              const std::function<void(const std::string&)>& notice);
  ~folder_lock();
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;
  const outcome& result() const { return refused_; }

 private:
  int fd_ = -1;
  outcome refused_;
};

// The option every writing command takes: do not wait for another run.
constexpr const char* kNoWaitOption = "--no-wait";

// Writes the files; stops with the reason when any could not be written. When a write fails, no
// file has been changed; a rename that fails part way leaves the files renamed before it in their
// new form and the rest in their old one. Only with `special_in_place` (a single output the user
// named, -o /dev/stdout) is a device or pipe at the path written in place; otherwise a path that is
// not a regular file or nothing is replaced like any other.
outcome write_files(const std::vector<planned_file>& files, bool special_in_place = false);
