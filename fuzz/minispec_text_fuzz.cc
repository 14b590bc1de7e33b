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
  std::string folded = folded_minispec_text(text), spaced = spaced_minispec_text(text);
  // The two readings keep the same places.
  if (folded.size() != spaced.size()) __builtin_trap();
  mentions(folded, name);
  if (!folded_minispec_text(name).empty() && !mentions(folded_minispec_text(name), name)) {
    __builtin_trap();
  }
  // With no other data name and letter case ignored, a mention as itself is
  // any mention; with letter case kept, a name written as itself is one.
  auto no_other = [](std::string_view) { return false; };
  if (mentions_as_itself(folded, spaced, name, true, no_other) != mentions(folded, name))
    __builtin_trap();
  std::string own_folded = folded_minispec_text(name), own_spaced = spaced_minispec_text(name);
  if (!own_folded.empty() && !mentions_as_itself(own_folded, own_spaced, name, false, no_other))
    __builtin_trap();
  std::size_t after = 0;
  for (const name_span& w : minispec_words(text)) {
    if (w.length == 0 || w.start < after || w.start + w.length > text.size()) __builtin_trap();
    after = w.start + w.length;
  }
  return 0;
}
