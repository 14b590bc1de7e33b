// The entry list in sorted order, and that order held as an array so that
// the sections can read ahead of the entry they write and share the work.
#pragma once

#include <cstddef>
#include <cstdint>

struct dict_entry;

// Which sections (bits of a byte) an entry belongs to.
using section_classifier = std::uint8_t (*)(const dict_entry*);

class entry_order {
 public:
  entry_order() = default;
  entry_order(dict_entry** entries, std::uint8_t* classes, std::size_t count)
      : entries_(entries), classes_(classes), count_(count) {}
  entry_order(entry_order&& other) noexcept;
  entry_order& operator=(entry_order&&) = delete;
  ~entry_order();

  // The entries in list order, or null when there was no memory for the
  // array: the list itself is walked then.
  dict_entry* const* array() const { return entries_; }
  std::size_t size() const { return count_; }
  // For each position of the array, the sections of its entry, when the
  // sort was given a classifier (and had memory for them); else null.
  const std::uint8_t* classes() const { return classes_; }

 private:
  dict_entry** entries_ = nullptr;
  std::uint8_t* classes_ = nullptr;
  std::size_t count_ = 0;
};

// Sorts the entry list by name with the selected comparison and returns the
// new order. When there are no entries, or no memory for the sort, the entry
// order stays as it was and the order has no array. With a classifier the
// order also holds each entry's sections, found while the entries are at
// hand.
entry_order sort_entries(section_classifier classify = nullptr);
