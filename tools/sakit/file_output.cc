#include "tools/sakit/file_output.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "sa/platform/file_exists.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"

namespace {

// A device or pipe (-o /dev/stdout) is written in place: renaming over it
// would replace the device with a file.
bool is_special(const std::string& path) {
  return file_exists(path.c_str()) && !regular_file_exists(path.c_str());
}

bool write_in_place(const planned_file& f) {
  FILE* out = std::fopen(f.path.c_str(), "w");
  if (out == nullptr) {
    std::fprintf(diag_err(), "sakit: cannot write %s: %s\n", f.path.c_str(), std::strerror(errno));
    return false;
  }
  std::fwrite(f.text.data(), 1, f.text.size(), out);
  return finish_output(out, f.path.c_str());
}

}  // namespace

bool write_files(const std::vector<planned_file>& files) {
  for (const planned_file& f : files) {
    if (is_special(f.path)) {
      if (files.size() != 1) {
        std::fprintf(diag_err(), "sakit: %s is no regular file\n", f.path.c_str());
        return false;
      }
      return write_in_place(f);
    }
  }
  std::vector<std::string> written;
  auto discard = [&] {
    for (const std::string& t : written) unlink(t.c_str());
  };
  for (const planned_file& f : files) {
    std::string temporary = f.path + ".sakit-new";
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
      std::fprintf(diag_err(), "sakit: cannot write %s: %s\n", f.path.c_str(),
                   std::strerror(errno));
      discard();
      return false;
    }
    written.push_back(temporary);
    std::fwrite(f.text.data(), 1, f.text.size(), out);
    if (!finish_output(out, f.path.c_str())) {
      discard();
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (std::rename(written[i].c_str(), files[i].path.c_str()) != 0) {
      std::fprintf(diag_err(), "sakit: cannot write %s: %s\n", files[i].path.c_str(),
                   std::strerror(errno));
      std::vector<std::string> rest(written.begin() + static_cast<long>(i), written.end());
      for (const std::string& t : rest) unlink(t.c_str());
      return false;
    }
  }
  return true;
}
