#include "sa/platform/output_file.h"

#include <errno.h>
#include <signal.h>

#include <cstring>

#include "sa/platform/streams.h"

namespace {

// The first failure of each output flushed on the way, with its reason.
struct failed_output {
  FILE* stream;
  int error;
};
failed_output failures[8];

void remember_failure(FILE* out, int error) {
  for (failed_output& f : failures) {
    if (f.stream == out) return;
  }
  for (failed_output& f : failures) {
    if (f.stream == nullptr) {
      f = {out, error};
      return;
    }
  }
}

// The reason remembered for `out`, forgotten as it is taken; 0 when none.
int take_failure(FILE* out) {
  for (failed_output& f : failures) {
    if (f.stream == out) {
      int error = f.error;
      f = {nullptr, 0};
      return error;
    }
  }
  return 0;
}

}  // namespace

bool flush_output(FILE* out) {
  errno = 0;
  if (std::fflush(out) == 0) return true;
  remember_failure(out, errno != 0 ? errno : EIO);
  return false;
}

void report_file_size_limit_as_error() { signal(SIGXFSZ, SIG_IGN); }

std::string write_error_text(const char* name, int error) {
  return std::string("Error writing ") + name + ": " + std::strerror(error);
}

void report_write_error(const char* name, int error) {
  std::fprintf(diag_err(), "%s\n", write_error_text(name, error).c_str());
}

bool finish_output(FILE* out, const char* name, bool close) {
  int error = output_failure(out, close);
  if (error == 0) return true;
  report_write_error(name, error);
  return false;
}

int output_failure(FILE* out, bool close) {
  int error = take_failure(out);
  errno = 0;
  if (std::fflush(out) != 0 && error == 0) error = errno;
  // A write that failed earlier may have left nothing to flush, and with it
  // no reason: the stream still knows that it failed.
  if (error == 0 && std::ferror(out)) error = EIO;
  if (close && std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}
