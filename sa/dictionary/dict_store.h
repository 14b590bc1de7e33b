// The dictionary store: one entry per defined or referenced name, the alias
// groups that tie names of one meaning together, and the definition trees.
//
// The store is process-wide and lives until the program ends; nothing is
// released before (`free_chains` releases nothing). Lookups follow the
// selected name comparison and return the first matching entry in entry
// order; a hash index keeps them constant-time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct alias_group;
struct def_node;

// The definition field of an entry: none, one of the two keyword markers, or
// the top node of a definition tree.
enum class def_kind : std::uint8_t { none, tbd, primitive, node };
struct definition {
  def_kind kind;
  def_node* node;  // set only when kind is def_kind::node
};

enum : std::int16_t {
  DEF_ADDITION = 3,
  DEF_ITERATION = 4,
  DEF_CHOICE = 5,
  DEF_OPTIONAL = 6,
  DEF_NAME = 7,
};

struct dict_entry;

// Children of Addition, Iteration, Choice and Optional nodes are nodes; the
// single child of a Name node is the referenced entry.
union def_child {
  def_node* node;
  dict_entry* entry;
};

struct def_node {
  std::int16_t kind;
  std::int16_t lower;  // Iteration bounds; 0 means no bound
  std::int16_t upper;
  // For an entry's own reference node: the size of the entry's name, once a
  // writer has noted that the name is written as it is (no backslash); 0
  // until then. The store never reads it; it takes what was padding.
  std::uint16_t plain_name_size;
  int child_count;
  int capacity;
  def_child* children;  // points at first_child while there is at most one
  def_child first_child;
};

struct dict_entry {
  dict_entry* prev;
  dict_entry* next;
  char* name;          // owned by the store
  alias_group* alias;  // the entry's alias group, or none
  // The members of the entry's alias group around it, in member order.
  dict_entry* prev_member;
  dict_entry* next_member;
  definition def;
  // The Name node that refers to this entry. References never differ from
  // one another, so every definition that names the entry shares this one
  // node (most of a large dictionary's nodes would otherwise be Name nodes).
  def_node reference;
};

// Asks for an entry and its name (kept right after it): a lookup or a
// written reference then finds them in the cache.
inline void prefetch_entry_and_name(const dict_entry* e) {
  const char* at = reinterpret_cast<const char*>(e);
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
  __builtin_prefetch(at + sizeof(dict_entry) + 32);
}

// The members are a list through the entries (first_member, then each
// entry's next_member), in the order the entries joined: merging two groups
// joins two lists and moves the smaller group's members, so a group costs
// memory in proportion to its size however it was built.
struct alias_group {
  alias_group* prev;
  alias_group* next;
  int member_count;
  dict_entry* first_member;
  dict_entry* last_member;
  // The first member with a definition of its own, as last found, and the
  // store's definition count it was found at (see effective_definition).
  const dict_entry* defined_member;
  unsigned long defined_stamp;
};

// The first entry in entry order whose name compares equal to `name` under the
// selected comparison, or none.
dict_entry* find_entry(const char* name);

// Many lookups at once, each name with its hash (name_index::hash): the
// memory of later lookups is asked for while earlier ones are done. Each
// result is what find_entry gives for the name, or none when the answer
// needs the slow path (then the caller calls find_entry_hashed).
struct lookup_request {
  const char* name;
  std::uint64_t hash;
};
void find_entries(const lookup_request* requests, std::size_t count, dict_entry** found);
// find_entry with the name's hash computed beforehand.
dict_entry* find_entry_hashed(const char* name, std::uint64_t hash);

// A zero-filled entry (but for its reference node) appended to the entry
// list, or none when memory runs out. The creator gives it a name with
// set_entry_name.
dict_entry* new_entry();

// new_entry with a copy of `name` kept beside the entry (one block, so a
// lookup that reaches the entry finds its name in the same cache line).
// None, and no entry, when memory runs out.
dict_entry* new_named_entry(const char* name);
// The same for a name whose lookup hash (name_index::hash under the selected
// comparison) is at hand.
dict_entry* new_named_entry(std::string_view name, std::uint64_t hash);

// Sets an entry's name (a copy made by copy_name) and makes it findable.
void set_entry_name(dict_entry* entry, char* name);

// A copy of `text` owned by the store, or none when memory runs out (no
// message).
char* copy_name(const char* text);

// Selects the name comparison: exact (bytes as unsigned values) or ignoring
// letter case (A-Z folded to a-z).
void set_name_compare(bool ignore_case);

// True when the case-ignoring comparison is selected.
bool names_ignore_case();
// The key under which the store's comparison takes `name`: the name itself,
// or with A-Z folded to a-z when letter case is ignored. Two names compare
// equal exactly when their keys are equal.
std::string name_compare_key(std::string_view name);

// The selected comparison: negative, 0 or positive.
int compare_names(const char* a, const char* b);

// The entry's own definition, else the first definition among its alias
// group's members in member order, else none. Definitions are set with
// set_definition, so that the group's answer can be kept between calls.
definition effective_definition(const dict_entry* entry);

// Sets an entry's own definition.
void set_definition(dict_entry* entry, definition def);

// Adds `entry` to `group` (a new group when none) and merges the entry's
// former group into it: the members of `group`, then `entry`, then the other
// members of its former group. Returns the merged group, which has the place
// of `group` in the group list (it is either object); none when a new group
// was needed and memory ran out; the group argument when the entry is none.
alias_group* add_to_alias_group(dict_entry* entry, alias_group* group);

// Moves every member of `source` after those of `target`; the merged group
// has the place of `target` in the group list and is returned (the object
// of the larger of the two, so only the smaller one's members move).
alias_group* merge_alias_groups(alias_group* target, alias_group* source);

// True when a store allocation or the name index has run out of memory in
// this run (the message was printed once).
bool store_ran_out_of_memory();

// A zero-filled node of `kind` without children, or none when memory runs out.
def_node* new_def_node(std::int16_t kind);

// Appends a child; no change when the node or child is none, or when the
// child array cannot grow. Returns the node.
def_node* add_child(def_node* node, def_node* child);
// The single child of a Name node.
def_node* add_name_child(def_node* node, dict_entry* entry);

// Walks of the entry list and the group list; one walk of each at a time.
void entry_rewind();
dict_entry* entry_current();
dict_entry* entry_advance();
void group_rewind();
alias_group* group_current();
alias_group* group_advance();

// The release operation the tools call after their work. Nothing is released:
// the store lives until the program ends.
void free_chains();

// The first and the last entry of the entry list (none when it is empty):
// with the links of the entries, a walk that needs no cursor, from either
// end.
dict_entry* first_entry();
dict_entry* last_entry();

// Number of entries in the entry list.
std::size_t entry_total();

// Replaces the entry order by `order` (every entry exactly once).
void relink_entries(dict_entry** order, std::size_t count);

// Gives the lookup index's memory back; the next lookup rebuilds it. For a
// caller about to reorder a large store, which has no lookups to do.
void release_index();

// Prints "Out of memory!" once per run; used by every allocation of the store.
void report_store_out_of_memory();

// Empties the store and restores every setting to its start-of-program value.
void dict_store_reset();
