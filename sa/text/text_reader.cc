#include "sa/text/text_reader.h"

bool text_reader::refill() {
  if (file_ == nullptr) return false;
  std::size_t n = std::fread(buffer_, 1, sizeof buffer_, file_);
  if (n == 0) return false;
  next_ = buffer_;
  end_ = buffer_ + n;
  return true;
}
