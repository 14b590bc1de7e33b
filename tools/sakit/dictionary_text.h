// The dictionary as BRANNOX lays it out, entry by entry, for the pages that
// show it (the site's and the analysis document's).
#pragma once

#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "tools/brannox/pretty_sections.h"

// The sections in BRANNOX's order, with the titles the pages give them.
struct dictionary_section {
  pretty_section section;
  const char* title;
};
inline constexpr dictionary_section kDictionarySections[] = {
    {pretty_section::defined, "Defined"},
    {pretty_section::tbd, "To be defined"},
    {pretty_section::primitive, "Primitives"},
    {pretty_section::undefined, "Undefined"}};

// The entries of the loaded dictionary in BRANNOX's order.
std::vector<const dict_entry*> dictionary_entries_in_order();

// The text BRANNOX writes for an entry in a section; empty when the entry
// is not in that section.
std::string brannox_entry_text(const dict_entry* e, pretty_section section);
