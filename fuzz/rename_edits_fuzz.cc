// Any project text renamed as `sakit rename` renames it: the four kinds of
// file, a name pair from the input's first two lines. The hunks that are
// printed and diffed must make exactly the renamed text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/sakit/rename_edits.h"

namespace {

std::string applied(std::string_view before, const std::vector<line_hunk>& hunks) {
  std::vector<std::string_view> lines = text_lines(before);
  std::vector<std::string> out;
  std::size_t i = 0;
  for (const line_hunk& h : hunks) {
    for (; i < static_cast<std::size_t>(h.old_start); ++i) out.emplace_back(lines[i]);
    for (const std::string& n : h.new_lines) out.push_back(n);
    i += static_cast<std::size_t>(h.old_count);
  }
  for (; i < lines.size(); ++i) out.emplace_back(lines[i]);
  std::string text;
  for (std::size_t k = 0; k < out.size(); ++k) text += (k ? "\n" : "") + out[k];
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t first = input.find('\n');
  if (first == std::string_view::npos) return 0;
  std::size_t second = input.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  rename_request r{std::string(input.substr(0, first)),
                   std::string(input.substr(first + 1, second - first - 1)), (size & 1) != 0};
  std::string_view text = input.substr(second + 1);
  for (int kind = 0; kind < 5; ++kind) {
    renamed_text after = kind == 0   ? rename_in_model(text, r)
                         : kind == 1 ? rename_in_diagram(text, r)
                         : kind == 2 ? rename_in_minispec(text, r)
                                     : rename_in_dictionary(text, r, kind == 4);
    std::vector<line_hunk> hunks = line_hunks(text, after.text);
    if (applied(text, hunks) != after.text) __builtin_trap();
    (void)unified_diff("f", text, hunks);
  }
  return 0;
}
