#include "tools/brannox/entry_order.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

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

namespace {

// Keys for the entries [begin, end) of `order`, sorted into items[begin, end).
void sort_part(dict_entry* const* order, sort_item* items, std::size_t begin, std::size_t end,
               bool fold) {
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = begin; i < end; ++i) {
    if (i + kAhead < end) prefetch_entry_and_name(order[i + kAhead]);
    items[i] = make_sort_item(order[i], fold);
  }
  std::sort(items + begin, items + end, sorts_before);
}

// Sorts both halves, the second on a helper thread when one can be had.
void sort_halves(dict_entry* const* order, sort_item* items, std::size_t n, bool fold) {
  std::size_t middle = n / 2;
  std::thread helper;
  try {
    helper = std::thread([=] { sort_part(order, items, middle, n, fold); });
  } catch (const std::exception&) {
    sort_part(order, items, middle, n, fold);
  }
  sort_part(order, items, 0, middle, fold);
  if (helper.joinable()) helper.join();
}

}  // namespace

entry_order sort_entries() {
  std::size_t n = entry_total();
  if (n == 0) return {};
  release_index();  // the new order outdates it; its memory serves the sort
  auto* items = static_cast<sort_item*>(sa_alloc(n * sizeof(sort_item)));
  if (items == nullptr) return {};
  auto** order = static_cast<dict_entry**>(sa_alloc(n * sizeof(dict_entry*)));
  if (order == nullptr) {
    sa_free(items);
    return {};
  }
  std::size_t count = 0;
  entry_rewind();
  for (dict_entry* e = entry_current(); e && count < n; e = entry_advance()) order[count++] = e;
  // Two halves sorted side by side, then merged into the order.
  sort_halves(order, items, count, names_ignore_case());
  std::size_t middle = count / 2;
  std::size_t a = 0, b = middle;
  for (std::size_t k = 0; k < count; ++k) {
    bool take_a = b == count || (a < middle && !sorts_before(items[b], items[a]));
    order[k] = (take_a ? items[a++] : items[b++]).entry;
  }
  relink_entries(order, count);
  sa_free(items);
  return entry_order(order, count);
}
