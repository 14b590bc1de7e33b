// A file whose reading fails part way with a real I/O error (EIO), served by
// a small FUSE file system (flaky_fs) for as long as the object lives.
#pragma once

#include <string>

class flaky_file {
 public:
  // Serves `text` in `directory`/flaky/file; reads fail from byte `good` on.
  flaky_file(const std::string& directory, const std::string& text, std::size_t good);
  ~flaky_file();
  flaky_file(const flaky_file&) = delete;
  flaky_file& operator=(const flaky_file&) = delete;

  // False when no FUSE file system could be mounted here (no /dev/fuse).
  bool served() const { return served_; }
  const std::string& path() const { return path_; }

 private:
  std::string mount_point_;
  std::string path_;
  int pid_ = -1;
  bool served_ = false;
};
