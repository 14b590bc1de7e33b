#include "tools/flowadd/dictionary_appender.h"

#include <sys/stat.h>
#include <unistd.h>

bool dictionary_appender::open(const char* name) {
  file_ = std::fopen(name, "a+b");
  if (file_ == nullptr) return false;
  struct stat st;
  if (fstat(fileno(file_), &st) == 0 && st.st_size > 0) {
    char last = 0;
    if (std::fseek(file_, -1, SEEK_END) == 0 && std::fread(&last, 1, 1, file_) == 1) {
      if (last == 0x1A && ftruncate(fileno(file_), st.st_size - 1) == 0) {
        last = 0;
        if (st.st_size > 1 && std::fseek(file_, -1, SEEK_END) == 0) {
          if (std::fread(&last, 1, 1, file_) != 1) last = 0;
        }
        needs_line_end_ = st.st_size > 1 && last != '\n';
      } else {
        needs_line_end_ = last != '\n';
      }
    }
  }
  std::fseek(file_, 0, SEEK_END);
  return true;
}

dictionary_appender::~dictionary_appender() {
  if (file_) std::fclose(file_);
}

void dictionary_appender::append_line(const std::string& line) {
  std::string text = needs_line_end_ ? "\n" + line : line;
  needs_line_end_ = false;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}
