/*
 * Reads and writes whole files in binary, and provides temporary directories made by mkdtemp that
 * are removed recursively when they go.
 */
#include "testing/test_files.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  // A file that cannot be opened yields an empty string.
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

temp_dir::temp_dir() {
  char tmpl[] = "/tmp/sakit_test.XXXXXX";
  // mkdtemp replaces the XXXXXX in tmpl in place and returns tmpl, which path_ copies before the
  // array goes.
  path_ = mkdtemp(tmpl);
}

temp_dir::~temp_dir() { std::filesystem::remove_all(path_); }

scoped_temp_cwd::scoped_temp_cwd() : old_(std::filesystem::current_path()) {
  // The destructor's body restores the old directory before dir_, a member, is destroyed and
  // removes the temporary one.
  std::filesystem::current_path(dir_.path());
}

scoped_temp_cwd::~scoped_temp_cwd() { std::filesystem::current_path(old_); }
