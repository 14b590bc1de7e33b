// Appends entry lines to the dictionary file so that no line is ever lost,
// cut or interleaved: every line reaches the file in one write on a stream
// opened for appending, and the text is flushed after each line (and so on
// every way out of the program).
#pragma once

#include <cstdio>
#include <string>

class dictionary_appender {
 public:
  // Opens `name` for appending. A Ctrl-Z that ends a DOS file is removed
  // first, as DOS does when it appends in text mode: lines after it would
  // never be read.
  bool open(const char* name);
  ~dictionary_appender();

  // Appends one line (ending with its line end). When the file did not end
  // with a line end, one is written before the first appended line.
  void append_line(const std::string& line);

 private:
  FILE* file_ = nullptr;
  bool needs_line_end_ = false;
};
