/*
 * Opens inputs so that a directory, a non-regular file or a file whose first read fails is refused
 * at once rather than read as empty, and formats read-error messages. Both openers read one byte
 * and push it back. A failing read is thus reported now, while the caller still reads the file
 * from its start.
 */
#include "sa/text/input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "sa/platform/streams.h"

FILE* open_input(const char* name) {
  FILE* in = std::fopen(name, "rb");
  if (in == nullptr) return nullptr;
  struct stat st;
  if (fstat(fileno(in), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(in);
    // fclose may change errno, so EISDIR is set after it.
    errno = EISDIR;
    return nullptr;
  }
  int c = std::getc(in);
  if (c == EOF && std::ferror(in)) {
    // errno is saved across fclose so that the caller sees the read's error.
    int error = errno;
    std::fclose(in);
    errno = error;
    return nullptr;
  }
  // An empty file pushes nothing back and still opens.
  if (c != EOF) std::ungetc(c, in);
  return in;
}

FILE* open_regular_input(const char* name, const char*& reason) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
    close(fd);
    return nullptr;
  }
  // With the file type checked, blocking reads are restored so that later reads wait for data as
  // usual.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* in = fdopen(fd, "rb");
  if (in == nullptr) {
    reason = std::strerror(errno);
    close(fd);
    return nullptr;
  }
  // As open_input: a file whose first read fails could not be read at all.
  int c = std::getc(in);
  if (c == EOF && std::ferror(in)) {
    reason = std::strerror(errno);
    std::fclose(in);
    return nullptr;
  }
  if (c != EOF) std::ungetc(c, in);
  return in;
}

std::string read_error_text(const char* name, int error) {
  return std::string("Error reading ") + name + ": " + std::strerror(error);
}

void report_read_error(const char* name, int error) {
  std::fprintf(diag_err(), "%s\n", read_error_text(name, error).c_str());
}
