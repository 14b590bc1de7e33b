// Any text through the dictionary reader, then through the pretty printer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/streams.h"
#include "tools/brannox/formatted_writer.h"
#include "tools/brannox/pretty_sections.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  set_diag_streams(sink, sink);
  // Both resets come first because the store and the reader keep state from one run to the next.
  dict_store_reset();
  dict_reader_reset();
  // The low bit of the first byte picks the name comparison setting, so both settings get tried.
  set_name_compare(size > 0 && (data[0] & 1));
  text_reader in(std::string_view(reinterpret_cast<const char*>(data), size));
  int result = read_dictionary(in);
  // The reader may only return 0 or 1.
  if (result != 0 && result != 1) __builtin_trap();
  formatted_writer w(sink);
  // Whatever the reader accepted is sorted and printed to the null sink, only to exercise the
  // printer.
  entry_order order = sort_entries();
  write_sections(w, order);
  return 0;
}
