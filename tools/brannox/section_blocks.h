// Lays out the entries of one section, in the sorted order when there is
// one, reading ahead of the entry it writes: entries and their definitions
// lie anywhere in memory, and waiting for them one by one would dominate the
// time.
#pragma once

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

struct dict_entry;

// Writes one entry if it belongs to the section; starts and ends at the
// margin.
using entry_formatter = void (*)(formatted_writer&, const dict_entry*);

void write_section(formatted_writer& w, const entry_order& order, entry_formatter format);
