#include "tools/flowadd/dictionary_appender.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kEndMark = 0x1A;

// Where the first end-of-file mark stands, or -1 when there is none;
// `only_marks_after` tells whether nothing but marks and line ends follow it.
off_t find_end_mark(int fd, bool& only_marks_after) {
  char buffer[1 << 16];
  off_t position = 0, mark = -1;
  only_marks_after = true;
  for (;;) {
    ssize_t n = pread(fd, buffer, sizeof buffer, position);
    if (n <= 0) break;
    const char* p = buffer;
    const char* end = buffer + n;
    if (mark < 0) {
      p = static_cast<const char*>(std::memchr(buffer, kEndMark, static_cast<std::size_t>(n)));
      if (p == nullptr) {
        position += n;
        continue;
      }
      mark = position + (p - buffer);
    }
    for (; p < end; ++p) {
      if (*p != kEndMark && *p != '\r' && *p != '\n') {
        only_marks_after = false;
        return mark;
      }
    }
    position += n;
  }
  return mark;
}

}  // namespace

dictionary_appender::opening dictionary_appender::open(const char* name) {
  fd_ = ::open(name, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return opening::cannot_open;
  bool only_marks_after;
  off_t mark = find_end_mark(fd_, only_marks_after);
  if (mark >= 0) {
    if (!only_marks_after) return opening::text_after_end_mark;
    if (ftruncate(fd_, mark) != 0) return opening::cannot_open;
  }
  off_t size = lseek(fd_, 0, SEEK_END);
  char last = '\n';
  if (size > 0 && pread(fd_, &last, 1, size - 1) != 1) last = '\n';
  needs_line_end_ = last != '\n';
  return opening::ok;
}

dictionary_appender::~dictionary_appender() {
  if (fd_ >= 0) close(fd_);
}

bool dictionary_appender::append_line(const std::string& line) {
  std::string text = needs_line_end_ ? "\n" + line : line;
  off_t start = lseek(fd_, 0, SEEK_END);
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      // No torn line: the file keeps only whole lines. Should cutting fail
      // too, the failed write is still the reason to tell.
      if (start >= 0 && ftruncate(fd_, start) != 0) return false;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  needs_line_end_ = false;
  return true;
}
