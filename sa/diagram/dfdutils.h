// Diagram objects and the object lists of the diagram in memory.
//
// One `dfd_object` per process, external, store, boundary point, route point,
// flow, control flow or description; each kept in the list of its kind,
// sorted by number. The lists own their objects until free_object_lists.
#pragma once

#include <cstdint>

#include "sa/diagram/object_kinds.h"

enum : std::uint8_t {
  OBJ_NOTHING = 0,
  OBJ_PROCESS = 1,
  OBJ_EXTERNAL = 2,
  OBJ_STORE = 3,
  OBJ_BOUNDARY = 4,
  OBJ_ROUTE = 5,
  OBJ_FLOW = 6,
  OBJ_DFD = 7,
  OBJ_NAME = 8,
  OBJ_CHILD = 9,
  OBJ_PCHILD = 10,
  OBJ_DCHILD = 11,
  OBJ_DESCRIPTION = 12,
  OBJ_CONTROL_FLOW = 13,
};

constexpr int kDfdNameSize = 64;  // 63 characters and a NUL

struct dfd_object {
  std::uint8_t kind;
  std::uint8_t number;  // low 8 bits of the number in the file
  char name[kDfdNameSize];
  dfd_object* previous;
  dfd_object* next;
  std::int16_t x, y;  // scaled; 0 for flows
  // process
  std::int16_t radius;
  // external and store
  std::int16_t width, height;
  // store: the file's value; non-zero means a double line
  std::int16_t double_line;
  // flow and control flow
  dfd_object* source;
  dfd_object* destination;
  std::int16_t bidirectional;  // low 8 bits of the file's value
  std::int16_t name_offset_x, name_offset_y;
  std::int16_t route_count;
  dfd_object** route_points;  // owned by the flow; the points by their list
  int line;                   // the line of the diagram file that defined the object
};

// The diagram in memory: the eight lists (first object or none) and the title.
extern dfd_object* process_list;
extern dfd_object* external_list;
extern dfd_object* store_list;
extern dfd_object* boundary_list;
extern dfd_object* route_list;
extern dfd_object* flow_list;
extern dfd_object* control_flow_list;
extern dfd_object* description_list;
extern char dfd_title[kDfdNameSize];

// The eight lists in the order in which they are released, with the type
// letter of their lines in a diagram file and the name of their kind (both
// from the kinds' table).
struct object_list_info {
  dfd_object** list;
  char letter;
  const char* name;
};
inline constexpr object_list_info kObjectLists[8] = {
    {&process_list, kObjectKinds[0].letter, kObjectKinds[0].noun},
    {&external_list, kObjectKinds[1].letter, kObjectKinds[1].noun},
    {&store_list, kObjectKinds[2].letter, kObjectKinds[2].noun},
    {&boundary_list, kObjectKinds[3].letter, kObjectKinds[3].noun},
    {&route_list, kObjectKinds[4].letter, kObjectKinds[4].noun},
    {&flow_list, kObjectKinds[5].letter, kObjectKinds[5].noun},
    {&control_flow_list, kObjectKinds[6].letter, kObjectKinds[6].noun},
    {&description_list, kObjectKinds[7].letter, kObjectKinds[7].noun},
};

// A zero-filled object of `kind`, or none when memory is exhausted (after the
// tool's out-of-memory message).
dfd_object* new_object(std::uint8_t kind);

// Inserts `object` after the objects with numbers not greater than its own.
// 0 when inserted; 1 without a list, or when the object is already at its
// insertion point (the list stays as it was).
int enlist(dfd_object** list, dfd_object* object);

// Takes `object` out of the list; none (and a message) when it is not the
// list's object of its number. Its own links are not cleared.
dfd_object* delist(dfd_object** list, dfd_object* object);

// The first object from `first` on whose number equals `number`; numbers
// outside 0..255 find nothing.
dfd_object* find_object(dfd_object* first, std::int16_t number);

// find_object in the list of type letter P, E, S, B, R, F, C or D.
dfd_object* lookup_object(char type_letter, std::int16_t number);

// The display name of the object's kind ("Process", "Flow", ...).
const char* object_kind_name(const dfd_object* object);

// Releases every object of the eight lists and every route point array, and
// leaves the lists empty. The title is not touched.
void free_object_lists();

// Messages and the heap check that differ between the tools: each program
// links exactly one family (FLOWADD and FLOWCHK, or TOLVEX).
struct dfd_tool_family {
  const char* null_list;
  const char* re_enlist;  // may take the kind name and number
  const char* wrong_list;
  const char* no_memory;
  bool re_enlist_has_arguments;
  // Called after each list is released; may stop the program.
  void (*after_list_released)(const char* list_name);
};
const dfd_tool_family& dfd_family();
