// The pretty printer's body: the five sections of the output (defined
// entries, TBD entries, primitives, undefined names, alias groups).
#pragma once

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

// The entry list sorted for the sections, with each entry's sections.
entry_order sort_for_sections();

// The five sections in order, each with its heading.
void write_sections(formatted_writer& w, const entry_order& order);

struct dict_entry;
// The sections an entry can be written in, and the text BRANNOX writes for
// the entry in one of them (nothing when the entry does not belong there).
enum class pretty_section { defined, tbd, primitive, undefined };
void write_entry(formatted_writer& w, const dict_entry* e, pretty_section section);
