/*
 * Holds the dictionary in one arena: entries in a doubly linked list with a name index, alias
 * groups in a second list, and definition trees of def_nodes. All state lives in one
 * function-local static store_state, and dict_store_reset releases the arena and returns every
 * field to its start. relink_entries and release_index leave the index stale. find_entry then
 * rebuilds it lazily, while the batch and hashed lookups do not use a stale index. A definitions
 * stamp lets alias groups keep their effective_definition answer until any definition or group
 * changes. An allocation failure prints "Out of memory!" once until the next reset.
 */
#include "sa/dictionary/dict_store.h"

#include <cstring>

#include "sa/dictionary/name_index.h"
#include "sa/platform/arena.h"
#include "sa/platform/streams.h"
#include "sa/text/ascii_case.h"

namespace {

// entry_cursor and group_cursor back the rewind, current and advance iteration functions, and
// `entries` is what entry_total reports.
struct store_state {
  arena memory;
  dict_entry* first = nullptr;
  dict_entry* last = nullptr;
  alias_group* first_group = nullptr;
  alias_group* last_group = nullptr;
  dict_entry* entry_cursor = nullptr;
  alias_group* group_cursor = nullptr;
  std::size_t entries = 0;
  bool ignore_case = false;
  bool out_of_memory_reported = false;
  bool index_stale = false;  // the entry order changed since the index was built
  name_index index;
  // Counts changes of definitions and groups; a group's kept answer of
  // effective_definition holds while it is unchanged.
  unsigned long definitions_stamp = 1;
};

// A single store is created on first use and lives for the whole program.
store_state& store() {
  static store_state s;
  return s;
}

inline unsigned char fold(unsigned char c) { return to_lower_ascii(c); }

// Every allocation that goes through here reports a failure itself. copy_name goes to the arena
// directly, so its failure prints nothing.
void* store_alloc(std::size_t size) {
  void* p = store().memory.allocate(size);
  if (p == nullptr) report_store_out_of_memory();
  return p;
}

// Rebuilds the index from the entry list so that every key maps to the first
// entry in the current entry order.
void rebuild_index() {
  store_state& s = store();
  s.index_stale = false;
  s.index.reset(s.ignore_case);
  for (dict_entry* e = s.first; e && s.index.usable(); e = e->next) s.index.insert_if_absent(e);
}

// Appends to a member or child array, doubling its capacity when full.
// False when the array cannot grow.
template <typename T>
bool append(T*& items, int& count, int& capacity, T item) {
  // Capacity grows 0 → 2 → 4 → 8. The old array stays in the arena, which is released only by
  // dict_store_reset.
  if (count == capacity) {
    int wanted = capacity ? capacity * 2 : 2;
    auto* grown = static_cast<T*>(store_alloc(sizeof(T) * static_cast<std::size_t>(wanted)));
    // On failure the array and count are left as they were and the item is not added.
    if (grown == nullptr) return false;
    if (count) std::memcpy(grown, items, sizeof(T) * static_cast<std::size_t>(count));
    items = grown;
    capacity = wanted;
  }
  items[count++] = item;
  return true;
}

}  // namespace

// Only the first failure prints. The flag is cleared only by dict_store_reset, and
// store_ran_out_of_memory reports it.
void report_store_out_of_memory() {
  if (store().out_of_memory_reported) return;
  std::fputs("Out of memory!\n", diag_err());
  store().out_of_memory_reported = true;
}

bool names_ignore_case() { return store().ignore_case; }

// Folds with the same to_lower_ascii that compare_names uses, so two names compare equal exactly
// when their keys are equal.
std::string name_compare_key(std::string_view name) {
  std::string key(name);
  if (store().ignore_case) {
    for (char& c : key) c = static_cast<char>(fold(static_cast<unsigned char>(c)));
  }
  return key;
}

// Returns the difference of the first differing unsigned bytes, folded when case is ignored, and 0
// for equal names. For example, "Name" against "NAME" gives 0 when ignoring case and 'a' - 'A' =
// 32 otherwise.
int compare_names(const char* a, const char* b) {
  auto* x = reinterpret_cast<const unsigned char*>(a);
  auto* y = reinterpret_cast<const unsigned char*>(b);
  if (store().ignore_case) {
    while (*x && fold(*x) == fold(*y)) ++x, ++y;
    return fold(*x) - fold(*y);
  }
  while (*x && *x == *y) ++x, ++y;
  return *x - *y;
}

// Rebuilds a stale index first. If the index is unusable, the walk returns the first match in list
// order and skips entries that have no name.
dict_entry* find_entry(const char* name) {
  store_state& s = store();
  if (s.index_stale) rebuild_index();
  if (s.index.usable()) return s.index.find(name);
  for (dict_entry* e = s.first; e; e = e->next) {
    if (e->name && compare_names(name, e->name) == 0) return e;
  }
  return nullptr;
}

namespace {

// Gives each entry a DEF_NAME reference node whose single child, held inline in the node, is the
// entry itself, so no allocation is needed for it.
void append_entry(dict_entry* e) {
  store_state& s = store();
  e->reference.kind = DEF_NAME;
  e->reference.child_count = 1;
  e->reference.capacity = 1;
  e->reference.first_child.entry = e;
  e->reference.children = &e->reference.first_child;
  e->prev = s.last;
  if (s.last)
    s.last->next = e;
  else
    s.first = e;
  s.last = e;
  ++s.entries;
}

}  // namespace

// Only a fresh, usable index answers a batch. Otherwise every slot is set to nullptr, so a null
// result here does not mean the name is absent.
void find_entries(const lookup_request* requests, std::size_t count, dict_entry** found) {
  store_state& s = store();
  if (s.index_stale || !s.index.usable()) {
    for (std::size_t i = 0; i < count; ++i) found[i] = nullptr;
    return;
  }
  s.index.find_many(requests, count, found);
}

// Falls back to find_entry, which rebuilds a stale index or walks the list.
dict_entry* find_entry_hashed(const char* name, std::uint64_t hash) {
  store_state& s = store();
  if (s.index_stale || !s.index.usable()) return find_entry(name);
  return s.index.find(name, hash);
}

dict_entry* new_entry() {
  auto* e = static_cast<dict_entry*>(store_alloc(sizeof(dict_entry)));
  if (e) append_entry(e);
  return e;
}

dict_entry* new_named_entry(const char* name) {
  return new_named_entry(name, store().index.hash_of(name));
}

// While the index is stale, the room check and the insertion are both skipped, and the next
// rebuild takes the entry in. The name is copied into the same arena block, right after the entry.
dict_entry* new_named_entry(std::string_view name, std::uint64_t hash) {
  // An entry the index cannot take would be found only by walking every
  // entry, for every name read after it: when the index cannot grow, memory
  // has run out, and the entry is not made.
  store_state& s = store();
  if (!s.index_stale && !s.index.has_room_for_one()) {
    report_store_out_of_memory();
    return nullptr;
  }
  auto* e = static_cast<dict_entry*>(store_alloc(sizeof(dict_entry) + name.size() + 1));
  if (e == nullptr) return nullptr;
  append_entry(e);
  auto* copy = reinterpret_cast<char*>(e + 1);  // the name right after the entry
  std::memcpy(copy, name.data(), name.size());
  copy[name.size()] = '\0';
  e->name = copy;
  if (!store().index_stale) store().index.insert_if_absent(e, hash);
  return e;
}

// Keeps the pointer rather than a copy, so the caller's text must outlive the entry, as a
// copy_name result in the arena does.
void set_entry_name(dict_entry* entry, char* name) {
  if (entry == nullptr) return;
  entry->name = name;
  if (!store().index_stale) store().index.insert_if_absent(entry);
}

char* copy_name(const char* text) {
  std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(store().memory.allocate(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Keys differ between the two modes, so a change of mode rebuilds the index; setting the current
// mode again does nothing.
void set_name_compare(bool ignore_case) {
  if (store().ignore_case == ignore_case) return;
  store().ignore_case = ignore_case;
  rebuild_index();
}

// An entry's own definition wins. Otherwise the answer is the definition of the first defined
// member in group order: for a group a, b in which b = TBD, asking about a gives TBD. That answer
// is kept in the group until the stamp moves.
definition effective_definition(const dict_entry* entry) {
  if (entry == nullptr) return {def_kind::none, nullptr};
  if (entry->def.kind != def_kind::none || entry->alias == nullptr) return entry->def;
  alias_group* g = entry->alias;
  // A walk of the group once per change of any definition or group, not
  // once per member asked about: a group of a million aliases is asked a
  // million times.
  store_state& s = store();
  if (g->defined_stamp != s.definitions_stamp) {
    g->defined_member = nullptr;
    for (const dict_entry* m = g->first_member; m; m = m->next_member) {
      if (m->def.kind != def_kind::none) {
        g->defined_member = m;
        break;
      }
    }
    g->defined_stamp = s.definitions_stamp;
  }
  return g->defined_member ? g->defined_member->def : definition{def_kind::none, nullptr};
}

// Moving the stamp makes every group recompute its kept answer on its next question.
void set_definition(dict_entry* entry, definition def) {
  if (entry == nullptr) return;
  entry->def = def;
  ++store().definitions_stamp;
}

namespace {

void append_member(alias_group* g, dict_entry* e) {
  e->prev_member = g->last_member;
  e->next_member = nullptr;
  if (g->last_member)
    g->last_member->next_member = e;
  else
    g->first_member = e;
  g->last_member = e;
  ++g->member_count;
}

void remove_member(alias_group* g, dict_entry* e) {
  if (e->prev_member)
    e->prev_member->next_member = e->next_member;
  else
    g->first_member = e->next_member;
  if (e->next_member)
    e->next_member->prev_member = e->prev_member;
  else
    g->last_member = e->prev_member;
  e->prev_member = e->next_member = nullptr;
  --g->member_count;
}

// Moves a group cursor that points here on to the next group, so an iteration in progress
// continues past the removed group.
void unlink_group(alias_group* g) {
  store_state& s = store();
  if (g->prev)
    g->prev->next = g->next;
  else
    s.first_group = g->next;
  if (g->next)
    g->next->prev = g->prev;
  else
    s.last_group = g->prev;
  if (s.group_cursor == g) s.group_cursor = g->next;
  g->prev = g->next = nullptr;
}

// Puts `g` (in no list) where `place` is in the group list, and takes
// `place` out.
void take_place_of(alias_group* g, alias_group* place) {
  store_state& s = store();
  g->prev = place->prev;
  g->next = place->next;
  if (g->prev)
    g->prev->next = g;
  else
    s.first_group = g;
  if (g->next)
    g->next->prev = g;
  else
    s.last_group = g;
  if (s.group_cursor == place) s.group_cursor = g;
  place->prev = place->next = nullptr;
}

// The members of `front` then those of `back`, in the object of the larger
// group at the place of `front`; the members of the smaller one are moved.
alias_group* join_groups(alias_group* front, alias_group* back) {
  ++store().definitions_stamp;
  if (back->member_count <= front->member_count) {
    for (dict_entry* m = back->first_member; m; m = m->next_member) m->alias = front;
    if (back->first_member) {
      back->first_member->prev_member = front->last_member;
      if (front->last_member)
        front->last_member->next_member = back->first_member;
      else
        front->first_member = back->first_member;
      front->last_member = back->last_member;
    }
    front->member_count += back->member_count;
    unlink_group(back);
    return front;
  }
  for (dict_entry* m = front->first_member; m; m = m->next_member) m->alias = back;
  if (front->last_member) {
    front->last_member->next_member = back->first_member;
    if (back->first_member)
      back->first_member->prev_member = front->last_member;
    else
      back->last_member = front->last_member;
    back->first_member = front->first_member;
  }
  back->member_count += front->member_count;
  // Back leaves its own place before it takes front's, and front ends in no list.
  unlink_group(back);
  take_place_of(back, front);
  return back;
}

}  // namespace

// A null group makes a new one at the end of the group list. The entry leaves its former group: an
// emptied former group is unlinked, and otherwise its remaining members are joined after the
// group's members. The survivor can then be `former`'s object, so callers must use the returned
// group and not `group`.
alias_group* add_to_alias_group(dict_entry* entry, alias_group* group) {
  if (entry == nullptr) return group;
  store_state& s = store();
  if (group == nullptr) {
    group = static_cast<alias_group*>(store_alloc(sizeof(alias_group)));
    if (group == nullptr) return nullptr;
    group->prev = s.last_group;
    if (s.last_group)
      s.last_group->next = group;
    else
      s.first_group = group;
    s.last_group = group;
  }
  // Already a member: nothing changes and the stamp does not move.
  if (entry->alias == group) return group;
  ++s.definitions_stamp;
  alias_group* former = entry->alias;
  if (former) remove_member(former, entry);
  append_member(group, entry);
  entry->alias = group;
  if (former == nullptr) return group;
  if (former->member_count == 0) {
    unlink_group(former);
    return group;
  }
  return join_groups(group, former);
}

// Returns the surviving group, which may be `source`'s object when that group is larger.
alias_group* merge_alias_groups(alias_group* target, alias_group* source) {
  if (target == nullptr || source == nullptr || target == source) return target;
  return join_groups(target, source);
}

bool store_ran_out_of_memory() { return store().out_of_memory_reported; }

def_node* new_def_node(std::int16_t kind) {
  auto* n = static_cast<def_node*>(store_alloc(sizeof(def_node)));
  if (n) n->kind = kind;
  return n;
}

namespace {

// The first child lives in the node itself; more children move to an array.
void append_child(def_node* node, def_child c) {
  if (node->child_count == 0) {
    node->first_child = c;
    node->children = &node->first_child;
    node->child_count = 1;
    node->capacity = 1;
    return;
  }
  if (node->children == &node->first_child) {
    auto* grown = static_cast<def_child*>(store_alloc(sizeof(def_child) * 4));
    if (grown == nullptr) return;
    grown[0] = node->first_child;
    node->children = grown;
    node->capacity = 4;
  }
  append(node->children, node->child_count, node->capacity, c);
}

}  // namespace

// A null node or child adds nothing. The node is returned either way so that calls can be nested.
def_node* add_child(def_node* node, def_node* child) {
  if (node && child) {
    def_child c;
    c.node = child;
    append_child(node, c);
  }
  return node;
}

def_node* add_name_child(def_node* node, dict_entry* entry) {
  if (node && entry) {
    def_child c;
    c.entry = entry;
    append_child(node, c);
  }
  return node;
}

// rewind sets the cursor to the first entry, and advance returns the new current entry. At the end
// the cursor stays nullptr.
void entry_rewind() { store().entry_cursor = store().first; }
dict_entry* entry_current() { return store().entry_cursor; }
dict_entry* entry_advance() {
  store_state& s = store();
  if (s.entry_cursor) s.entry_cursor = s.entry_cursor->next;
  return s.entry_cursor;
}

void group_rewind() { store().group_cursor = store().first_group; }
alias_group* group_current() { return store().group_cursor; }
alias_group* group_advance() {
  store_state& s = store();
  if (s.group_cursor) s.group_cursor = s.group_cursor->next;
  return s.group_cursor;
}

void free_chains() {}

dict_entry* first_entry() { return store().first; }
dict_entry* last_entry() { return store().last; }

std::size_t entry_total() { return store().entries; }

// `order` must hold `count` entries, and they become the whole list in that order. The cursor is
// cleared, and the index is released because it maps keys to the first entries of the old order.
// Prefetching 16 entries ahead hides the cost of entries scattered in memory.
void relink_entries(dict_entry** order, std::size_t count) {
  store_state& s = store();
  if (count == 0) return;
  for (std::size_t i = 0; i < count; ++i) {
    if (i + 16 < count) __builtin_prefetch(order[i + 16], 1);  // entries lie anywhere
    order[i]->prev = i ? order[i - 1] : nullptr;
    order[i]->next = i + 1 < count ? order[i + 1] : nullptr;
  }
  s.first = order[0];
  s.last = order[count - 1];
  s.entry_cursor = nullptr;
  release_index();  // it would name the wrong first entries now
}

// Empties the index and marks it stale. find_entry rebuilds it on its next call, and new entries
// are not inserted meanwhile.
void release_index() {
  store_state& s = store();
  s.index.reset(s.ignore_case);
  s.index_stale = true;
}

// The stamp is only ever increased, so a kept group answer can never match a stamp value seen
// before.
void dict_store_reset() {
  store_state& s = store();
  s.memory.release();
  s.first = s.last = nullptr;
  s.first_group = s.last_group = nullptr;
  s.entry_cursor = nullptr;
  s.group_cursor = nullptr;
  s.entries = 0;
  s.ignore_case = false;
  s.out_of_memory_reported = false;
  s.index_stale = false;
  s.index.reset(false);
  ++s.definitions_stamp;
}
