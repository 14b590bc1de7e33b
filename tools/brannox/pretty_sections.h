// The pretty printer's body: the five sections of the output (defined
// entries, TBD entries, primitives, undefined names, alias groups).
#pragma once

#include "tools/brannox/entry_order.h"
#include "tools/brannox/formatted_writer.h"

// The five sections in order, each with its heading.
void write_sections(formatted_writer& w, const entry_order& order);
