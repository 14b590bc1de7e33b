#include "tools/brannox/entry_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_writer.h"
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

// The entry's sort item. On the way it notes in the entry's reference node
// whether its name is written as it is: the writer then copies the name
// without looking at every character again for each definition that names
// the entry.
sort_item make_sort_item(dict_entry* e, bool fold) {
  sort_item item{{}, e};
  const auto* p = reinterpret_cast<const unsigned char*>(e->name);
  for (int i = 0; i < 8 * kKeyWords && *p; ++i, ++p) {
    unsigned char c = *p;
    if (fold) c = to_lower_ascii(c);
    item.key[i / 8] |= static_cast<std::uint64_t>(c) << (56 - 8 * (i % 8));
  }
  name_measure m = measure_name(e->name);
  if (m.backslashes == 0 && m.size > 0 && m.size <= 0xFFFF)
    e->reference.plain_name_size = static_cast<std::uint16_t>(m.size);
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
    : entries_(other.entries_), classes_(other.classes_), count_(other.count_) {
  other.entries_ = nullptr;
  other.classes_ = nullptr;
  other.count_ = 0;
}

entry_order::~entry_order() {
  sa_free(entries_);
  sa_free(classes_);
}

entry_order sort_entries(section_classifier classify) {
  std::size_t n = entry_total();
  if (n == 0) return {};
  release_index();  // the new order outdates it; its memory serves the sort
  auto* items = static_cast<sort_item*>(sa_alloc(n * sizeof(sort_item)));
  if (items == nullptr) return {};
  dict_entry* e = first_entry();
  bool fold = names_ignore_case();
  for (std::size_t i = 0; i < n; ++i, e = e->next) {
    if (e == nullptr) {  // the count and the list disagree
      sa_free(items);
      return {};
    }
    items[i] = make_sort_item(e, fold);
  }
  // A lambda, not the function's address: the comparison is then inlined.
  std::sort(items, items + n,
            [](const sort_item& a, const sort_item& b) { return sorts_before(a, b); });
  // Without memory for the sections they are found later, by whoever needs
  // them.
  auto* classes = classify ? static_cast<std::uint8_t*>(sa_alloc(n)) : nullptr;
  constexpr std::size_t kClassifyAhead = 16;  // entries asked for ahead of the one classified
  // The order takes the items' own memory (an entry's place is at most its
  // item's, so each item is read before its bytes are written over): the
  // peak of a million entries is 8 MB lower than with an array of its own.
  auto* place = reinterpret_cast<unsigned char*>(items);
  for (std::size_t k = 0; k < n; ++k) {
    dict_entry* entry = items[k].entry;
    if (classes) {
      if (k + kClassifyAhead < n) __builtin_prefetch(items[k + kClassifyAhead].entry);
      classes[k] = classify(entry);
    }
    std::memcpy(place + k * sizeof(dict_entry*), &entry, sizeof entry);
  }
  auto** order = reinterpret_cast<dict_entry**>(place);
  relink_entries(order, n);
  return entry_order(order, classes, n);
}
