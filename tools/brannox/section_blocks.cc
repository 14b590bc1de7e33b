#include "tools/brannox/section_blocks.h"

#include "sa/dictionary/dict_store.h"

namespace {

constexpr std::size_t kAhead = 16;

}  // namespace

void write_section(formatted_writer& w, const entry_order& order, entry_formatter format) {
  dict_entry* const* entries = order.array();
  if (entries == nullptr) {  // no memory for the sorted order: list order
    entry_rewind();
    for (dict_entry* e = entry_current(); e; e = entry_advance()) format(w, e);
    return;
  }
  std::size_t n = order.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(entries[i + kAhead]);
    if (i + kAhead / 2 < n) {
      const dict_entry* soon = entries[i + kAhead / 2];
      if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
    }
    format(w, entries[i]);
  }
}
