// Test support: points the diagnostic streams at memory while alive and hands
// back what was written to each.
#pragma once

#include <cstdio>
#include <string>

class captured_streams {
 public:
  captured_streams();
  ~captured_streams();
  captured_streams(const captured_streams&) = delete;
  captured_streams& operator=(const captured_streams&) = delete;

  std::string out();
  std::string err();

 private:
  FILE* out_;
  FILE* err_;
  char* out_buf_ = nullptr;
  char* err_buf_ = nullptr;
  std::size_t out_size_ = 0;
  std::size_t err_size_ = 0;
};
