/*
 * Keeps the diagram in memory as one linked list per kind of object, kept in ascending number
 * order by enlist, plus the title. enlist and delist keep each list's links and its list_index in
 * step, and find_object answers from that index when given the head of a list in kObjectLists,
 * scanning any other chain. Objects come from sa_alloc and go back through sa_free.
 * free_object_lists releases the flows' route arrays before the objects that hold them. Messages
 * take their text from the tool family and go to the diagnostic error stream.
 */
#include "sa/diagram/dfdutils.h"

#include <cstdio>
#include <initializer_list>

#include "sa/diagram/list_index.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

dfd_object* process_list = nullptr;
dfd_object* external_list = nullptr;
dfd_object* store_list = nullptr;
dfd_object* boundary_list = nullptr;
dfd_object* route_list = nullptr;
dfd_object* flow_list = nullptr;
dfd_object* control_flow_list = nullptr;
dfd_object* description_list = nullptr;
char dfd_title[kDfdNameSize] = {};

namespace {

// Indexed by an object's kind; object_kind_name maps kinds of 16 and above to entry 0.
const char* const kKindNames[16] = {"No such object",
                                    "Process",
                                    "External",
                                    "Store",
                                    "Boundary point",
                                    "Flow splitter",
                                    "Flow",
                                    "DFD",
                                    "Name",
                                    "Child",
                                    "PChild",
                                    "DChild",
                                    "Description",
                                    "Process and Children",
                                    "Process and Minispec",
                                    "Process, Children, and Minispecs"};

}  // namespace

// Prints the family's no-memory message and returns null when sa_alloc fails; only kind is set
// here.
dfd_object* new_object(std::uint8_t kind) {
  auto* o = static_cast<dfd_object*>(sa_alloc(sizeof(dfd_object)));
  if (o == nullptr) {
    std::fputs(dfd_family().no_memory, diag_err());
    return nullptr;
  }
  o->kind = kind;
  return o;
}

// Links object in ascending number order, after any objects with the same number, and returns 0.
// It returns 1 with a message for a null list, or when the object is already linked as the last
// with its number. With numbers 1, 3 and 7 indexed, inserting 5 starts at n=5, finds last_with[5]
// and last_with[4] empty, and links after the 3.
int enlist(dfd_object** list, dfd_object* object) {
  if (list == nullptr) {
    std::fputs(dfd_family().null_list, diag_err());
    return 1;
  }
  list_index* index = index_of(list);
  dfd_object* first = *list;
  if (first == nullptr) {
    *list = object;
    if (index) {
      index_inserted(*index, object);
      index->head = object;
    }
    return 0;
  }
  // Only a strictly greater head number puts the object in front; an equal number falls through,
  // so the new object goes after the existing one.
  if (first->number > object->number) {
    object->next = first;
    object->previous = nullptr;
    first->previous = object;
    *list = object;
    if (index) {
      index_inserted(*index, object);
      index->head = object;
    }
    return 0;
  }
  // The walk stops at the last object whose number is not greater than the
  // object's; the index finds it at once.
  dfd_object* at = first;
  if (index) {
    int n = object->number;
    // A number above the highest listed starts the search at highest, so last_with is never read
    // beyond it.
    if (index->highest <= n) n = index->highest;
    while (index->last_with[n] == nullptr) --n;
    at = index->last_with[n];
  } else {
    while (at->next && at->next->number <= object->number) at = at->next;
  }
  // The place found is the object itself, so it is already linked; the links are left untouched.
  if (at == object) {
    const dfd_tool_family& f = dfd_family();
    if (f.re_enlist_has_arguments) {
      std::fprintf(diag_err(), f.re_enlist, object_kind_name(object), object->number);
    } else {
      std::fputs(f.re_enlist, diag_err());
    }
    return 1;
  }
  // The object's own links are set from at->next before at->next is overwritten.
  object->next = at->next;
  object->previous = at;
  at->next = object;
  if (object->next) object->next->previous = object;
  if (index) index_inserted(*index, object);
  return 0;
}

dfd_object* delist(dfd_object** list, dfd_object* object) {
  // find_object gives the first object with a number, so only that object passes this check.
  if (list == nullptr || object == nullptr || find_object(*list, object->number) != object) {
    std::fputs(dfd_family().wrong_list, diag_err());
    return nullptr;
  }
  list_index* index = index_of(list);
  if (index) index_removed(*index, object);
  if (object->previous)
    object->previous->next = object->next;
  else
    *list = object->next;
  if (object->next) object->next->previous = object->previous;
  // Refreshed on every removal, since removing the first object moves the head.
  if (index) index->head = *list;
  return object;
}

dfd_object* find_object(dfd_object* first, std::int16_t number) {
  // Numbers outside 0 to 255 give null; for example, 300 is never found.
  if (first == nullptr || number < 0 || number > 255) return nullptr;
  for (const object_list_info& l : kObjectLists) {
    // A list head known to kObjectLists is answered from its index in one step; any other chain is
    // scanned.
    if (*l.list == first) return index_of(l.list)->first_with[number];
  }
  for (dfd_object* o = first; o; o = o->next) {
    if (static_cast<std::int16_t>(o->number) == number) return o;
  }
  return nullptr;
}

dfd_object* lookup_object(char type_letter, std::int16_t number) {
  for (const object_list_info& l : kObjectLists) {
    // A letter matching no list gives null.
    if (l.letter == type_letter) return find_object(*l.list, number);
  }
  return nullptr;
}

const char* object_kind_name(const dfd_object* object) {
  return object->kind < 16 ? kKindNames[object->kind] : kKindNames[0];
}

void free_object_lists() {
  // Route arrays are freed while the flows are still linked, and their counts are zeroed with
  // them.
  for (dfd_object* lists : {flow_list, control_flow_list}) {
    for (dfd_object* f = lists; f; f = f->next) {
      sa_free(f->route_points);
      f->route_points = nullptr;
      f->route_count = 0;
    }
  }
  for (const object_list_info& l : kObjectLists) {
    for (dfd_object* o = *l.list; o;) {
      dfd_object* next = o->next;
      sa_free(o);
      o = next;
    }
    *l.list = nullptr;
    // The list indexes are cleared once, when the description list has been released.
    if (l.list == &description_list) clear_list_indexes();
    // An optional family hook, called after each list is released, with that list's name.
    if (dfd_family().after_list_released) dfd_family().after_list_released(l.name);
  }
}
