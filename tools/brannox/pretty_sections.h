// The pretty printer's body: the sort of the entries by name and the five
// sections of the output (defined entries, TBD entries, primitives,
// undefined names, alias groups).
#pragma once

#include "tools/brannox/formatted_writer.h"

// Sorts the entry list by name with the selected comparison. When there are
// no entries, or no memory for the sort, the entry order stays as it was.
void sort_entries();

void write_lvalues(formatted_writer& w);
void write_tbds(formatted_writer& w);
void write_primitives(formatted_writer& w);
void write_undefined(formatted_writer& w);
void write_aliases(formatted_writer& w);

// The five sections in order, each with its heading.
void write_sections(formatted_writer& w);
