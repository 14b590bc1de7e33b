// The entry list in sorted order, and that order held as an array so that
// the sections can read ahead of the entry they write and share the work.
#pragma once

#include <cstddef>

struct dict_entry;

class entry_order {
 public:
  entry_order() = default;
  entry_order(dict_entry** entries, std::size_t count) : entries_(entries), count_(count) {}
  entry_order(entry_order&& other) noexcept;
  entry_order& operator=(entry_order&&) = delete;
  ~entry_order();

  // The entries in list order, or null when there was no memory for the
  // array: the list itself is walked then.
  dict_entry* const* array() const { return entries_; }
  std::size_t size() const { return count_; }

 private:
  dict_entry** entries_ = nullptr;
  std::size_t count_ = 0;
};

// Sorts the entry list by name with the selected comparison and returns the
// new order. When there are no entries, or no memory for the sort, the entry
// order stays as it was and the order has no array.
entry_order sort_entries();
