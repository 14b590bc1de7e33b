/*
 * Opens two growing in-memory streams, makes them the diagnostic streams while the object lives,
 * and hands back each one's text on request.
 */
#include "testing/captured_streams.h"

#include <cstdlib>

#include "sa/platform/streams.h"

captured_streams::captured_streams()
    : out_(open_memstream(&out_buf_, &out_size_)), err_(open_memstream(&err_buf_, &err_size_)) {
  set_diag_streams(out_, err_);
}

captured_streams::~captured_streams() {
  set_diag_streams(nullptr, nullptr);
  std::fclose(out_);
  std::fclose(err_);
  std::free(out_buf_);
  std::free(err_buf_);
}

std::string captured_streams::out() {
  // The flush updates out_buf_ and out_size_, which open_memstream only brings up to date on a
  // flush or close.
  std::fflush(out_);
  return std::string(out_buf_, out_size_);
}

std::string captured_streams::err() {
  std::fflush(err_);
  return std::string(err_buf_, err_size_);
}
