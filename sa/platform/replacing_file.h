// An output that replaces a file only once it is whole.
//
// The text goes to a new temporary file beside the target (created
// exclusively under an unpredictable name), which is synced and renamed over
// the target at the end; a run that fails or is stopped by a signal part way
// removes the temporary and leaves the target as it was. The new file gets
// the target's permissions when it replaces one, else those a new file
// would get. A target that exists and is no regular file (a device, a pipe:
// -O /dev/stdout) is written in place.
#pragma once

#include <cstdio>
#include <string>

class replacing_file {
 public:
  replacing_file() = default;
  replacing_file(const replacing_file&) = delete;
  replacing_file& operator=(const replacing_file&) = delete;
  // Removes the temporary unless commit succeeded.
  ~replacing_file();

  // The stream to write, or nullptr with errno set.
  FILE* open(const std::string& target);

  // Flushes, checks, syncs and closes the stream and renames the temporary
  // over the target. False, after "Error writing NAME: REASON" on the
  // diagnostic error stream, when any of it failed; the target is then as
  // it was.
  bool commit(const char* shown_name);

  // Closes the stream and removes the temporary; the target is as it was.
  void abandon();

 private:
  FILE* out_ = nullptr;
  std::string target_;
  std::string temporary_;  // empty when writing in place
};
