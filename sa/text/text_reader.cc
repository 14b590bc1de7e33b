/*
 * Holds text_reader's out-of-line parts: the size hint, the buffer refill, and the search for the
 * next CR or Ctrl-Z that bounds each plain run next_run hands out.
 */
#include "sa/text/text_reader.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

std::size_t text_reader::size_hint() const {
  if (file_ == nullptr) return text_size_;
  struct stat st;
  // A pipe's or device's size says nothing about its text, so it gives 0.
  if (fstat(fileno(file_), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::size_t>(st.st_size);
}

const char* text_reader::plain_end() {
  auto find = [this](const char*& cached, char c) {
    // A cached position is reused while it lies within [next_, end_]; refill clears both caches so
    // that a new buffer is searched afresh.
    if (cached == nullptr || cached < next_ || cached > end_) {
      auto* hit =
          static_cast<const char*>(std::memchr(next_, c, static_cast<std::size_t>(end_ - next_)));
      cached = hit ? hit : end_;
    }
    return cached;
  };
  const char* cr = find(next_cr_, '\r');
  const char* sub = find(next_sub_, '\x1A');
  return cr < sub ? cr : sub;
}

bool text_reader::refill() {
  if (file_ == nullptr) return false;
  std::size_t n = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (n == 0) {
    if (std::ferror(file_)) read_error_ = errno != 0 ? errno : EIO;
    return false;
  }
  next_ = buffer_;
  end_ = buffer_ + n;
  next_cr_ = next_sub_ = nullptr;
  return true;
}
