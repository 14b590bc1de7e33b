#include "sa/dictionary/name_index.h"

#include <cstdlib>

#include "sa/dictionary/dict_store.h"
#include "sa/platform/huge_pages.h"
#include "sa/text/ascii_case.h"

namespace {

inline unsigned char fold(unsigned char c) { return to_lower_ascii(c); }

}  // namespace

name_index::~name_index() { std::free(slots_); }

void name_index::reset(bool fold_case) {
  std::free(slots_);
  slots_ = nullptr;
  capacity_ = 0;
  used_ = 0;
  fold_ = fold_case;
  usable_ = true;
}

std::uint64_t name_index::hash(const char* name, bool fold_case) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (auto* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h = (h ^ (fold_case ? fold(*p) : *p)) * 0x100000001b3ULL;
  }
  return h ^ (h >> 29);
}

bool name_index::same(const char* a, const char* b) const {
  if (!fold_) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
  }
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && fold(*x) == fold(*y)) ++x, ++y;
  return fold(*x) == fold(*y);
}

void name_index::prefetch_slot(std::uint64_t hash) const {
  if (capacity_) __builtin_prefetch(&slots_[hash & (capacity_ - 1)]);
}

void name_index::prefetch_entry(std::uint64_t hash) const {
  if (capacity_ == 0) return;
  for (std::size_t i = hash & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
    const slot& s = slots_[i];
    if (s.entry == nullptr) return;
    if (s.hash == hash) {
      __builtin_prefetch(s.entry);
      return;
    }
  }
}

dict_entry* name_index::find(const char* name, std::uint64_t h) const {
  if (capacity_ == 0) return nullptr;
  for (std::size_t i = h & (capacity_ - 1);; i = (i + 1) & (capacity_ - 1)) {
    const slot& s = slots_[i];
    if (s.entry == nullptr) return nullptr;
    if (s.hash == h && same(s.entry->name, name)) return s.entry;
  }
}

bool name_index::grow() {
  std::size_t capacity = capacity_ ? capacity_ * 2 : 1024;
  auto* slots = static_cast<slot*>(std::calloc(capacity, sizeof(slot)));
  if (slots == nullptr) return false;
  advise_huge_pages(slots, capacity * sizeof(slot));
  for (std::size_t i = 0; i < capacity_; ++i) {
    if (slots_[i].entry == nullptr) continue;
    std::size_t j = slots_[i].hash & (capacity - 1);
    while (slots[j].entry) j = (j + 1) & (capacity - 1);
    slots[j] = slots_[i];
  }
  std::free(slots_);
  slots_ = slots;
  capacity_ = capacity;
  return true;
}

void name_index::insert_if_absent(dict_entry* entry) {
  if (!usable_ || entry == nullptr || entry->name == nullptr) return;
  if ((used_ + 1) * 2 > capacity_ && !grow()) {
    usable_ = false;
    return;
  }
  std::uint64_t h = hash_of(entry->name);
  std::size_t i = h & (capacity_ - 1);
  for (; slots_[i].entry; i = (i + 1) & (capacity_ - 1)) {
    if (slots_[i].hash == h && same(slots_[i].entry->name, entry->name)) return;
  }
  slots_[i] = {h, entry};
  ++used_;
}
