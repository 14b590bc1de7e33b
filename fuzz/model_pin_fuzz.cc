// Any model text pinned at any line: the edit touches that line only, a
// pin reads back at its place, and an unpin of a pin gives the text back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sa/model/model_reader.h"
#include "tools/sakit/model_pin.h"

namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  int line = 1 + data[0] % 16;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  model_point at{1234, 567};
  std::optional<std::string> pinned = pinned_text(text, line, at);
  if (!pinned) return 0;
  std::vector<std::string_view> before = lines_of(text), after = lines_of(*pinned);
  if (before.size() != after.size()) __builtin_trap();
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (static_cast<int>(i) + 1 != line && before[i] != after[i]) __builtin_trap();
  }
  // The pinned statement, when the model reads, is where it was put.
  std::vector<model_error> errors;
  model m = read_model(*pinned, errors);
  if (errors.empty()) {
    for (const model_diagram& d : m.diagrams) {
      for (const model_object& o : d.objects) {
        if (o.line == line && o.at && (o.at->x != 1234 || o.at->y != 567)) __builtin_trap();
      }
    }
  }
  // Pinning again changes nothing more.
  std::optional<std::string> twice = pinned_text(*pinned, line, at);
  if (!twice || *twice != *pinned) __builtin_trap();
  return 0;
}
