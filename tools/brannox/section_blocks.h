// Lays out the entries of one section. With the entries in an array, blocks
// of them are laid out into memory on two threads at once and written in
// order. The text is the same as laying them out one by one: every entry
// starts and ends at the left margin, so no entry depends on another.
#pragma once

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

struct dict_entry;

// Writes one entry if it belongs to the section; starts and ends at the
// margin.
using entry_formatter = void (*)(formatted_writer&, const dict_entry*);

void write_section(formatted_writer& w, const entry_order& order, entry_formatter format);
