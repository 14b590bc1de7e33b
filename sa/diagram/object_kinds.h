// The eight kinds of diagram objects and every name the kit gives them: the
// type letter of their lines in a diagram file, the noun the diagram module
// reports (heap check), the keyword of the model text, and the title the
// drawings and findings show. Header only: no object lists needed.
#pragma once

struct object_kind_info {
  char letter;
  const char* noun;
  const char* keyword;
  const char* title;
};

// In the order in which the object lists are released.
// clang-format off
inline constexpr object_kind_info kObjectKinds[8] = {
    {'P', "process",        "process",  "Process"},
    {'E', "external",       "external", "External"},
    {'S', "store",          "store",    "Store"},
    {'B', "boundary point", "boundary", "Boundary point"},
    {'R', "route point",    "splitter", "Flow splitter"},
    {'F', "flow",           "flow",     "Flow"},
    {'C', "control flow",   "control",  "Control flow"},
    {'D', "description",    "note",     "Description"},
};
// clang-format on

// The kind of a type letter, or none.
constexpr const object_kind_info* object_kind_of_letter(char letter) {
  for (const object_kind_info& k : kObjectKinds) {
    if (k.letter == letter) return &k;
  }
  return nullptr;
}
