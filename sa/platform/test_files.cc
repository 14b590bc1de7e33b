/*
 * Reads and writes whole files in binary mode, and moves the working directory into a fresh
 * mkdtemp folder for a scoped object's lifetime.
 */
#include "sa/platform/test_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

scoped_temp_cwd::scoped_temp_cwd() : old_(std::filesystem::current_path()) {
  char tmpl[] = "/tmp/sakit_cwd.XXXXXX";
  // mkdtemp fills in the XXXXXX of tmpl in place, so dir_ takes the name it chose.
  dir_ = mkdtemp(tmpl);
  std::filesystem::current_path(dir_);
}

scoped_temp_cwd::~scoped_temp_cwd() {
  // Returns to the saved directory before removing the temporary one with all it holds.
  std::filesystem::current_path(old_);
  std::filesystem::remove_all(dir_);
}
