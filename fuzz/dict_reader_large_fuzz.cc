// Any text, repeated until the dictionary reader takes the path of large
// texts (its scanner ahead of the parser, on a thread of its own where there
// is a second processor): it must give what the small path gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/token_lookahead.h"
#include "sa/platform/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  set_diag_streams(sink, sink);
  if (size == 0) return 0;
  std::string text;
  std::string_view piece(reinterpret_cast<const char*>(data), size);
  while (text.size() < token_lookahead::kThreadFrom) {
    text += piece;
    text += '\n';
  }
  auto read = [](text_reader& in) {
    dict_store_reset();
    dict_reader_reset();
    int result = read_dictionary(in);
    if (result != 0 && result != 1) __builtin_trap();
    // The entries in order with their kinds and groups, and the counts: a
    // full dump of a megabyte dictionary would take most of each run.
    std::string digest = std::to_string(dict_entry_count) + " " + std::to_string(dict_error_count);
    for (const dict_entry* e = first_entry(); e; e = e->next) {
      digest += e->name;
      digest += static_cast<char>('0' + static_cast<int>(e->def.kind));
      digest += e->alias && e->alias->first_member ? e->alias->first_member->name : "-";
    }
    return digest;
  };
  text_reader large(text);
  std::string ahead = read(large);
  // A memory stream has no size to tell: the reader scans as it parses.
  FILE* stream = fmemopen(text.data(), text.size(), "r");
  if (stream == nullptr) return 0;
  std::string in_step;
  {
    text_reader small(stream);
    in_step = read(small);
  }
  std::fclose(stream);
  if (ahead != in_step) __builtin_trap();
  return 0;
}
