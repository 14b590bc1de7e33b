// Hash index over the entry names, so that a lookup costs the same for a
// million entries as for ten. It maps each name (or its case-folded form) to
// the first entry in entry order that has it; entries are inserted in entry
// order and the first insertion of a key wins. If the index cannot get
// memory it turns itself off and lookups fall back to the list walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct dict_entry;
struct lookup_request;

class name_index {
 public:
  name_index() = default;
  name_index(const name_index&) = delete;
  name_index& operator=(const name_index&) = delete;
  ~name_index();

  // Empties the index and selects exact or case-folded keys.
  void reset(bool fold_case);

  // False once the index has run out of memory; its answers are then void.
  bool usable() const { return usable_; }

  dict_entry* find(const char* name) const { return find(name, hash_of(name)); }
  // As find, with hash_of(name) computed beforehand.
  dict_entry* find(const char* name, std::uint64_t hash) const;
  void insert_if_absent(dict_entry* entry);
  // Makes room for one more insertion; false when the index would have to
  // grow and cannot (it stays usable with what it holds).
  bool has_room_for_one();
  // As insert_if_absent, with hash_of(entry->name) computed beforehand.
  void insert_if_absent(dict_entry* entry, std::uint64_t hash);

  std::uint64_t hash_of(std::string_view name) const { return hash(name, fold_); }
  // The hash of a name for an index with exact (false) or folded keys.
  static std::uint64_t hash(std::string_view name, bool fold_case);
  // find for each request, in one pass that asks for the slots of later
  // requests, and then for their entries, while it does the current one.
  void find_many(const lookup_request* requests, std::size_t count, dict_entry** found) const;

 private:
  struct slot {
    std::uint64_t hash;
    dict_entry* entry;
  };
  bool same(const char* a, const char* b) const;
  bool grow();

  slot* slots_ = nullptr;
  std::size_t capacity_ = 0;  // a power of two, or 0
  std::size_t used_ = 0;
  bool fold_ = false;
  bool usable_ = true;
  bool growth_failed_ = false;
};
