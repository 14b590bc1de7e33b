/*
 * One index for each of the eight lists, kept in the order of kObjectLists. index_of finds a
 * list's slot by the address of its list pointer, and rebuilds the index when the list's head no
 * longer matches. index_inserted and index_removed keep, for each number, the first and last
 * object with that number and the highest number present.
 */
#include "sa/diagram/list_index.h"

#include <cstring>

#include "sa/diagram/dfdutils.h"

namespace {

list_index indexes[8];

void reset(list_index& index) {
  std::memset(&index, 0, sizeof index);
  // memset leaves highest at 0, which would claim that number 0 is present; -1 marks an empty
  // list.
  index.highest = -1;
}

void rebuild(list_index& index, dfd_object* first) {
  reset(index);
  for (dfd_object* o = first; o; o = o->next) index_inserted(index, o);
  index.head = first;
}

}  // namespace

list_index* index_of(dfd_object** list) {
  for (int i = 0; i < 8; ++i) {
    if (list != kObjectLists[i].list) continue;
    // The head differs, or the list is empty while the index still holds numbers; in either case
    // the index no longer describes the list.
    if (indexes[i].head != *list || (*list == nullptr && indexes[i].highest >= 0)) {
      rebuild(indexes[i], *list);
    }
    return &indexes[i];
  }
  return nullptr;
}

void index_inserted(list_index& index, dfd_object* object) {
  int n = object->number;
  if (index.first_with[n] == nullptr) index.first_with[n] = object;
  // An object is enlisted after all objects of its number, so it becomes the last of that number.
  index.last_with[n] = object;  // inserted after every object of its number
  if (n > index.highest) index.highest = n;
}

// Uses the object's next and previous links, so these must still point to its neighbours in the
// list.
void index_removed(list_index& index, dfd_object* object) {
  int n = object->number;
  if (index.first_with[n] == object) {
    dfd_object* next = object->next;
    // The list is sorted, so only the object right after the removed one can be the new first of
    // that number.
    index.first_with[n] = next && next->number == n ? next : nullptr;
  }
  if (index.last_with[n] == object) {
    dfd_object* previous = object->previous;
    index.last_with[n] = previous && previous->number == n ? previous : nullptr;
  }
  while (index.highest >= 0 && index.last_with[index.highest] == nullptr) --index.highest;
}

void clear_list_indexes() {
  for (list_index& index : indexes) reset(index);
}
