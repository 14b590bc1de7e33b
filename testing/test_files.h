// Test support: whole files as strings, and fresh temporary directories.
#pragma once

#include <filesystem>
#include <string>

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// A fresh, empty temporary directory, removed when the object goes.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A fresh temporary directory that is the current one while alive; the old
// current directory comes back afterwards.
class scoped_temp_cwd {
 public:
  scoped_temp_cwd();
  ~scoped_temp_cwd();
  scoped_temp_cwd(const scoped_temp_cwd&) = delete;
  scoped_temp_cwd& operator=(const scoped_temp_cwd&) = delete;

 private:
  std::filesystem::path old_;
  temp_dir dir_;
};
