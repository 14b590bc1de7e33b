/*
 * Open-addressing table with linear probing, power-of-two capacity from 1024, kept at most half
 * full so every probe reaches an empty slot. Slots keep the full hash, so names are compared only
 * when hashes agree; fold_ picks both hash and comparison, fixed until reset.
 */
#include "sa/dictionary/name_index.h"

#include <cstdlib>
#include <cstring>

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
  growth_failed_ = false;
}

// Folding is done on whole words before mixing, so in folded mode "ABC" and "abc" hash alike; the
// tail is zero-padded into one final word.
std::uint64_t name_index::hash(std::string_view name, bool fold_case) {
  // Eight bytes a step (names are short, and this runs for every name read).
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  std::uint64_t h = name.size() * kMul;
  const char* p = name.data();
  std::size_t left = name.size();
  auto mix = [&](std::uint64_t w) {
    if (fold_case) w = to_lower_ascii_word(w);
    h = (h ^ w) * kMul;
    h ^= h >> 32;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  if (left) {
    std::uint64_t w = 0;  // the last bytes, as a little-endian load would see them
    for (std::size_t i = 0; i < left; ++i)
      w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    mix(w);
  }
  h *= 0xD6E8FEB86659FD93ULL;
  return h ^ (h >> 29);
}

// The folded loop stops at a's end or the first folded mismatch; the final compare is true only
// when both strings end there together.
bool name_index::same(const char* a, const char* b) const {
  if (!fold_) return std::strcmp(a, b) == 0;
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x && fold(*x) == fold(*y)) ++x, ++y;
  return fold(*x) == fold(*y);
}

void name_index::find_many(const lookup_request* requests, std::size_t count,
                           dict_entry** found) const {
  // An empty table answers none for all, sending callers to the slow path.
  if (capacity_ == 0) {
    for (std::size_t i = 0; i < count; ++i) found[i] = nullptr;
    return;
  }
  // Three stages a few requests apart: ask for the slot, then for the entry
  // (and the name kept after it) the slot holds, then compare.
  constexpr std::size_t kSlotAhead = 32;
  constexpr std::size_t kEntryAhead = 16;
  std::size_t mask = capacity_ - 1;
  // With count 3 the loop runs 35 steps: slots are asked for at steps 0-2, entries at 16-18, and
  // answers made at 32-34.
  for (std::size_t i = 0; i < count + kSlotAhead; ++i) {
    if (i < count) __builtin_prefetch(&slots_[requests[i].hash & mask]);
    if (i >= kSlotAhead - kEntryAhead && i - (kSlotAhead - kEntryAhead) < count) {
      std::uint64_t h = requests[i - (kSlotAhead - kEntryAhead)].hash;
      const slot& s = slots_[h & mask];
      // Only the first slot is prefetched; the entry is asked for only when its hash matches.
      if (s.entry && s.hash == h) prefetch_entry_and_name(s.entry);
    }
    if (i >= kSlotAhead) {
      const lookup_request& r = requests[i - kSlotAhead];
      found[i - kSlotAhead] = find(r.name, r.hash);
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
  // Entries are reinserted by their stored hash, with no name rehashed; each key holds one slot,
  // so the order does not matter. On calloc failure the old table stays as it was.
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

bool name_index::has_room_for_one() {
  // Capacity 1024 holds 512 entries: for the 513th, 513*2 > 1024 and the table grows to 2048. An
  // unusable index needs no room.
  if (!usable_ || (used_ + 1) * 2 <= capacity_) return true;
  // Memory that could not be had is not asked for again for every name.
  if (growth_failed_) return false;
  growth_failed_ = !grow();
  return !growth_failed_;
}

void name_index::insert_if_absent(dict_entry* entry) {
  if (entry && entry->name) insert_if_absent(entry, hash_of(entry->name));
}

void name_index::insert_if_absent(dict_entry* entry, std::uint64_t h) {
  if (!usable_ || entry == nullptr || entry->name == nullptr) return;
  // Unlike has_room_for_one, failed growth here turns the index off.
  if ((used_ + 1) * 2 > capacity_ && !grow()) {
    usable_ = false;
    return;
  }
  std::size_t i = h & (capacity_ - 1);
  for (; slots_[i].entry; i = (i + 1) & (capacity_ - 1)) {
    // An equal key keeps its first entry, so the earliest inserted stays the answer.
    if (slots_[i].hash == h && same(slots_[i].entry->name, entry->name)) return;
  }
  slots_[i] = {h, entry};
  ++used_;
}
