/*
 * Connects the loaded dictionary to BRANNOX's writer: it lists the entries in BRANNOX's order and
 * captures the text BRANNOX writes for one entry as a string.
 */
#include "tools/sakit/dictionary_text.h"

#include <cstdio>
#include <cstdlib>

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

std::vector<const dict_entry*> dictionary_entries_in_order() {
  entry_order order = sort_entries();
  std::vector<const dict_entry*> entries;
  // When sort_entries gives no array, the store's own traversal order is used instead.
  if (order.array()) {
    for (std::size_t i = 0; i < order.size(); ++i) entries.push_back(order.array()[i]);
  } else {
    entry_rewind();
    for (const dict_entry* e = entry_current(); e; e = entry_advance()) entries.push_back(e);
  }
  return entries;
}

std::string brannox_entry_text(const dict_entry* e, pretty_section section) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The writer's output is collected in memory. buffer and size are final only after fclose, so
  // the string is built after it.
  FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) return "";
  formatted_writer w(out);
  write_entry(w, e, section);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}
