// The pretty printer's body: the sort of the entries by name and the five
// sections of the output (defined entries, TBD entries, primitives,
// undefined names, alias groups).
#pragma once

#include <cstddef>

#include "tools/brannox/formatted_writer.h"

struct dict_entry;

// The entry list's order, also held as an array so that the sections can
// read ahead of the entry they write. `entries` is null when there was no
// memory for the array; the list itself is walked then.
class entry_order {
 public:
  entry_order() = default;
  entry_order(dict_entry** entries, std::size_t count) : entries_(entries), count_(count) {}
  entry_order(entry_order&& other) noexcept;
  entry_order& operator=(entry_order&&) = delete;
  ~entry_order();

  // Calls f(entry) for every entry in list order.
  template <typename F>
  void for_each(F&& f) const;

 private:
  dict_entry** entries_ = nullptr;
  std::size_t count_ = 0;
};

// Sorts the entry list by name with the selected comparison and returns the
// new order. When there are no entries, or no memory for the sort, the entry
// order stays as it was.
entry_order sort_entries();

// The five sections in order, each with its heading.
void write_sections(formatted_writer& w, const entry_order& order);
