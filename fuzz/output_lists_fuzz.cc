// Any text as the lists a run keeps in its output folder: the site's list of
// pages and the layout's record of minispecs. A name either list lets a run
// replace or delete is a plain file of the folder (no path, not hidden), and
// the record reads back as it is written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/sakit/minispec_record.h"
#include "tools/sakit/site_pages.h"

namespace {

bool plain(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (is_site_file_name(line) && !plain(line)) __builtin_trap();
    start = end + 1;
  }
  auto record = parse_minispec_record(text);
  for (const auto& [name, hash] : record) {
    if (!plain(name)) __builtin_trap();
  }
  if (parse_minispec_record(minispec_record_text(record)) != record) __builtin_trap();
  return 0;
}
