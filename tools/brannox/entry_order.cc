#include "tools/brannox/entry_order.h"

#include <algorithm>
#include <cstdint>

#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"
#include "sa/text/ascii_case.h"

namespace {

// An entry with the first 24 bytes of its name (folded as the comparison
// folds them) packed so that comparing the numbers orders the names: names
// of a few words share long beginnings, and most comparisons of the sort are
// then still settled without touching the names.
constexpr int kKeyWords = 3;
struct sort_item {
  std::uint64_t key[kKeyWords];
  dict_entry* entry;
};

sort_item make_sort_item(dict_entry* e, bool fold) {
  sort_item item{{}, e};
  const auto* p = reinterpret_cast<const unsigned char*>(e->name);
  for (int i = 0; i < 8 * kKeyWords && *p; ++i, ++p) {
    unsigned char c = *p;
    if (fold) c = to_lower_ascii(c);
    item.key[i / 8] |= static_cast<std::uint64_t>(c) << (56 - 8 * (i % 8));
  }
  return item;
}

bool sorts_before(const sort_item& a, const sort_item& b) {
  for (int i = 0; i < kKeyWords; ++i) {
    if (a.key[i] != b.key[i]) return a.key[i] < b.key[i];
  }
  return compare_names(a.entry->name, b.entry->name) < 0;
}

}  // namespace

entry_order::entry_order(entry_order&& other) noexcept
    : entries_(other.entries_), count_(other.count_) {
  other.entries_ = nullptr;
  other.count_ = 0;
}

entry_order::~entry_order() { sa_free(entries_); }

entry_order sort_entries() {
  std::size_t n = entry_total();
  if (n == 0) return {};
  release_index();  // the new order outdates it; its memory serves the sort
  auto* items = static_cast<sort_item*>(sa_alloc(n * sizeof(sort_item)));
  if (items == nullptr) return {};
  bool fold = names_ignore_case();
  std::size_t count = 0;
  entry_rewind();
  for (dict_entry* e = entry_current(); e && count < n; e = entry_advance()) {
    items[count++] = make_sort_item(e, fold);
  }
  std::sort(items, items + count, sorts_before);
  auto** order = static_cast<dict_entry**>(sa_alloc(count * sizeof(dict_entry*)));
  if (order) {
    for (std::size_t i = 0; i < count; ++i) order[i] = items[i].entry;
    relink_entries(order, count);
  }
  sa_free(items);
  return entry_order(order, order ? count : 0);
}
