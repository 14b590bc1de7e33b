// Any comment text as an allowance, in a diagram file (with the object) and
// in the model text: an allowance read has a rule that is one word, "allow"
// stood alone, and its object is one word too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sa/project/project.h"

namespace {

bool one_word(const std::string& w) {
  return !w.empty() && w != "--" && w.find(' ') == std::string::npos &&
         w.find('\t') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view comment(reinterpret_cast<const char*>(data), size);
  for (bool with_object : {false, true}) {
    allowance a;
    if (!parse_allowance(comment, a, with_object)) continue;
    if (!one_word(a.rule) || (with_object && !one_word(a.object))) __builtin_trap();
    std::size_t mark = comment.find("sakit: allow");
    if (mark == std::string_view::npos) __builtin_trap();
    char after = comment.size() > mark + 12 ? comment[mark + 12] : ' ';
    if (after != ' ' && after != '\t') __builtin_trap();
  }
  return 0;
}
