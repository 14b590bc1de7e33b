#include "tools/brannox/entry_order.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <thread>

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

namespace {

// Runs `a` on a helper thread and `b` on this one, or both here when no
// thread can be had.
template <typename A, typename B>
void side_by_side(A a, B b) {
  std::thread helper;
  try {
    helper = std::thread(a);
  } catch (const std::exception&) {
    a();
  }
  b();
  if (helper.joinable()) helper.join();
}

// Keys for `count` entries of the list from `from` on, following `next`
// (forwards) or `prev` (backwards), into items[0, count), sorted. False when
// the list ends early.
bool key_and_sort(dict_entry* from, bool forwards, sort_item* items, std::size_t count, bool fold) {
  dict_entry* e = from;
  for (std::size_t i = 0; i < count; ++i) {
    if (e == nullptr) return false;
    items[i] = make_sort_item(e, fold);
    e = forwards ? e->next : e->prev;
  }
  std::sort(items, items + count, sorts_before);
  return true;
}

// How far ahead of the merge the entries of both runs are asked for, when
// their sections are to be found.
constexpr std::size_t kClassifyAhead = 16;

// The items [0, middle) and [middle, n), each sorted, merged into `order`
// (with each entry's sections into `classes`, when there is a classifier):
// this thread takes the first half of the result from the fronts, a helper
// the second half from the backs. On equal keys the first run's item comes
// first either way, so the halves meet without a gap or an overlap.
void merge_from_both_ends(const sort_item* items, std::size_t middle, std::size_t n,
                          dict_entry** order, std::uint8_t* classes, section_classifier classify) {
  std::size_t half = n / 2;
  auto put = [=](std::size_t k, dict_entry* e) {
    order[k] = e;
    if (classes) classes[k] = classify(e);
  };
  auto from_fronts = [=] {
    std::size_t a = 0, b = middle;
    for (std::size_t k = 0; k < half; ++k) {
      if (classes) {
        if (a + kClassifyAhead < middle) __builtin_prefetch(items[a + kClassifyAhead].entry);
        if (b + kClassifyAhead < n) __builtin_prefetch(items[b + kClassifyAhead].entry);
      }
      bool take_a = b == n || (a < middle && !sorts_before(items[b], items[a]));
      put(k, (take_a ? items[a++] : items[b++]).entry);
    }
  };
  auto from_backs = [=] {
    std::size_t a = middle, b = n;  // one past the next item of each run
    for (std::size_t k = n; k > half; --k) {
      if (classes) {
        if (a > kClassifyAhead) __builtin_prefetch(items[a - 1 - kClassifyAhead].entry);
        if (b > middle + kClassifyAhead) __builtin_prefetch(items[b - 1 - kClassifyAhead].entry);
      }
      bool take_b = a == 0 || (b > middle && !sorts_before(items[b - 1], items[a - 1]));
      put(k - 1, (take_b ? items[--b] : items[--a]).entry);
    }
  };
  side_by_side(from_backs, from_fronts);
}

}  // namespace

entry_order sort_entries(section_classifier classify) {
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
  // Each half of the list is walked, keyed and sorted on a thread of its own
  // (walking a list waits for each link in turn; two walks wait side by
  // side), the second half from the end.
  bool fold = names_ignore_case();
  std::size_t middle = n / 2;
  bool front_whole = false, back_whole = false;
  side_by_side(
      [&] { back_whole = key_and_sort(last_entry(), false, items + middle, n - middle, fold); },
      [&] { front_whole = key_and_sort(first_entry(), true, items, middle, fold); });
  if (!front_whole || !back_whole) {  // the count and the list disagree
    sa_free(order);
    sa_free(items);
    return {};
  }
  // Without memory for the sections they are found later, by whoever needs
  // them.
  auto* classes = classify ? static_cast<std::uint8_t*>(sa_alloc(n)) : nullptr;
  merge_from_both_ends(items, middle, n, order, classes, classify);
  relink_entries(order, n);
  sa_free(items);
  return entry_order(order, classes, n);
}
