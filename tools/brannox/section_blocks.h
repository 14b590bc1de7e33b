// Lays out the entries of one section, in the sorted order when there is
// one, reading ahead of the entry it writes: entries, their definitions and
// the names these refer to lie anywhere in memory, and waiting for them one
// by one would dominate the time.
#pragma once

#include <cstdint>

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

struct dict_entry;

// Writes one entry if it belongs to the section; starts and ends at the
// margin.
using entry_formatter = void (*)(formatted_writer&, const dict_entry*);

// The sections of every entry of an order (those the order holds, or found
// in one pass), so that each section visits its own entries only. Without
// memory for it (or without an array in the order) it is empty, and every
// section visits every entry.
class section_map {
 public:
  section_map(const entry_order& order, section_classifier classify);
  section_map(const section_map&) = delete;
  section_map& operator=(const section_map&) = delete;
  ~section_map();

  const std::uint8_t* bits() const { return bits_; }

 private:
  const std::uint8_t* bits_ = nullptr;
  std::uint8_t* own_bits_ = nullptr;  // when the order held none
};

// Writes the entries of the section `bit` with `format`.
void write_section(formatted_writer& w, const entry_order& order, const section_map& map,
                   std::uint8_t bit, entry_formatter format);
