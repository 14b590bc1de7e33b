// Number index of the eight object lists, kept by enlist, delist and
// free_object_lists, so that finding an object by number and finding the
// insertion point cost the same for 250 objects as for 5: a diagram's reading
// time then grows with its size, not with its square.
//
// The index answers only for a list's first object; for any other starting
// point, or when the list's first object is not what the index last saw, the
// callers walk the list as before.
#pragma once

#include <cstdint>

struct dfd_object;

struct list_index {
  dfd_object* head;  // the list's first object when the index was last right
  dfd_object* first_with[256];
  dfd_object* last_with[256];
  int highest;  // highest number present, -1 when empty
};

// The index of a list, or none when `list` is not one of the eight lists.
// Rebuilt from the list when its first object changed behind the index.
list_index* index_of(dfd_object** list);

void index_inserted(list_index& index, dfd_object* object);
void index_removed(list_index& index, dfd_object* object);
void clear_list_indexes();
