// Appends entry lines to the dictionary file so that no line is ever lost,
// cut or interleaved: every line reaches the file in one write on a
// descriptor opened for appending, each write is checked, and a line that
// reached the file only in part is cut away again.
#pragma once

#include <string>

class dictionary_appender {
 public:
  enum class opening { ok, cannot_open, text_after_end_mark };

  // Opens `name` for appending. A DOS end-of-file mark (Ctrl-Z) that is
  // followed by nothing but more marks and line ends is removed first, as DOS
  // does when it appends in text mode: lines after it would never be read.
  // When anything else follows the mark, the file is left alone and nothing
  // may be appended.
  opening open(const char* name);
  ~dictionary_appender();

  // Appends one line (ending with its line end). When the file did not end
  // with a line end, one is written before the first appended line. False
  // when the write failed; the file then ends with its last whole line and
  // error() tells why.
  bool append_line(const std::string& line);
  int error() const { return error_; }

 private:
  int fd_ = -1;
  bool needs_line_end_ = false;
  int error_ = 0;
};
