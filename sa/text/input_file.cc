#include "sa/text/input_file.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "sa/platform/streams.h"

FILE* open_input(const char* name) {
  FILE* in = std::fopen(name, "rb");
  if (in == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(in);
    errno = EISDIR;
    return nullptr;
  }
  int c = std::getc(in);
  if (c == EOF && std::ferror(in)) {
    int error = errno;
    std::fclose(in);
    errno = error;
    return nullptr;
  }
  if (c != EOF) std::ungetc(c, in);
  return in;
}

void report_read_error(const char* name, int error) {
  std::fprintf(diag_err(), "Error reading %s: %s\n", name, std::strerror(error));
}
