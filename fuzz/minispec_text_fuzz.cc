// A name and a minispec text (split at the first line feed) through the
// matching the checker does and the word scan the site links with: a name
// always mentions itself, and every word lies inside the text, in order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sa/project/minispec_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t cut = input.find('\n');
  std::string_view name = input.substr(0, cut == std::string_view::npos ? input.size() : cut);
  std::string_view text = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  std::string folded = folded_minispec_text(text);
  mentions(folded, name);
  if (!folded_minispec_text(name).empty() && !mentions(folded_minispec_text(name), name)) {
    __builtin_trap();
  }
  // With no other data name, a mention as itself is any mention.
  if (mentions_as_itself(folded, name, [](std::string_view) { return false; }) !=
      mentions(folded, name))
    __builtin_trap();
  std::size_t after = 0;
  for (const name_span& w : minispec_words(text)) {
    if (w.length == 0 || w.start < after || w.start + w.length > text.size()) __builtin_trap();
    after = w.start + w.length;
  }
  return 0;
}
