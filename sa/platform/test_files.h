// Test support: whole files as strings, and a fresh working directory.
#pragma once

#include <filesystem>
#include <string>

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);

// Makes a fresh temporary directory the current one while alive; the old
// current directory comes back and the temporary one is removed afterwards.
class scoped_temp_cwd {
 public:
  scoped_temp_cwd();
  ~scoped_temp_cwd();
  scoped_temp_cwd(const scoped_temp_cwd&) = delete;
  scoped_temp_cwd& operator=(const scoped_temp_cwd&) = delete;

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
};
