/*
 * Works out, and caches by key, what a name means through the dictionary: its representative
 * entry, the keys of the entries its definition reaches, the keys of those among them without a
 * composite definition, and whether all of those are primitive. of() does the work once per key,
 * and parts, leaves, fully_defined and unbounded read its cached result. An alias group collapses
 * to its first member before any key is taken, and a descent stops as unbounded past kMaxParts
 * entries or on reaching an entry already found unbounded.
 */
#include "sa/project/name_meaning.h"

#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"

namespace {

// The group's first member stands for every member.
const dict_entry* representative(const dict_entry* e) {
  // An entry without an alias group or first member stands for itself; a null entry stays null.
  if (e && e->alias && e->alias->first_member) return e->alias->first_member;
  return e;
}

bool has_composite_definition(const dict_entry* e) {
  return e && effective_definition(e).kind == def_kind::node;
}

// Collects the entries named anywhere below `top`, once each; false when
// there are more than `limit`.
bool collect_parts(const def_node* top, std::set<const dict_entry*>& seen,
                   std::vector<const dict_entry*>& order, std::size_t limit,
                   const std::set<const dict_entry*>& unbounded) {
  std::vector<const def_node*> pending{top};  // a stack, not recursion: definitions nest deep
  while (!pending.empty()) {
    const def_node* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    // Children are taken from last to first; under a name node each child is an entry, under any
    // other a sub-node to visit later.
    for (int i = node->child_count; i-- > 0;) {
      if (node->kind != DEF_NAME) {
        pending.push_back(node->children[i].node);
        continue;
      }
      const dict_entry* part = representative(node->children[i].entry);
      // seen keeps a shared part or a cycle from being taken twice.
      if (part == nullptr || !seen.insert(part).second) continue;
      // Reaching an entry already found unbounded makes this descent unbounded too, without going
      // below it.
      if (unbounded.count(part)) return false;
      order.push_back(part);
      // With kMaxParts 4096, the 4097th distinct part ends the collection as unbounded.
      if (order.size() > limit) return false;
      definition d = effective_definition(part);
      if (d.kind == def_kind::node) pending.push_back(d.node);
    }
  }
  return true;
}

}  // namespace

std::string name_meanings::key_of_entry(const dict_entry* e) const {
  return name_compare_key(e->name);
}

const dict_entry* name_meanings::entry(const std::string& name) const {
  if (!use_dictionary_) return nullptr;
  return find_entry(dictionary_form(name).c_str());
}

std::string name_meanings::key(const dict_entry* e) const {
  return key_of_entry(representative(e));
}

std::string name_meanings::key(const std::string& name) {
  std::string form = dictionary_form(name);
  if (use_dictionary_) {
    if (const dict_entry* e = representative(find_entry(form.c_str()))) return key_of_entry(e);
  }
  return name_compare_key(form);
}

const name_meanings::meaning& name_meanings::of(const std::string& name) {
  // The cache is keyed by key(name), so every name of one alias group shares one meaning.
  std::string k = key(name);
  auto found = known_.find(k);
  if (found != known_.end()) return found->second;
  meaning m;
  if (use_dictionary_) m.entry = representative(find_entry(dictionary_form(name).c_str()));
  std::set<const dict_entry*> seen{m.entry};
  std::vector<const dict_entry*> parts;
  bool bounded = true;
  if (has_composite_definition(m.entry)) {
    bounded = collect_parts(effective_definition(m.entry).node, seen, parts, kMaxParts, unbounded_);
    // Remembered so that a later descent reaching this entry stops there at once.
    if (!bounded) unbounded_.insert(m.entry);
    m.unbounded = !bounded;
  }
  if (has_composite_definition(m.entry) && bounded) {
    m.fully_defined = true;
    for (const dict_entry* part : parts) {
      if (part == m.entry) continue;  // a cycle back to the name itself
      m.parts.insert(key_of_entry(part));
      if (has_composite_definition(part)) continue;
      m.leaves.insert(key_of_entry(part));
      // A single leaf whose effective definition is not primitive clears fully_defined for the
      // whole name.
      if (effective_definition(part).kind != def_kind::primitive) m.fully_defined = false;
    }
  } else {
    // A name with no composite definition, or an unbounded one, has no parts and is its own only
    // leaf.
    m.leaves.insert(k);
    // A name missing from the dictionary, or used without one, is never fully defined.
    m.fully_defined = m.entry && effective_definition(m.entry).kind == def_kind::primitive;
  }
  return known_.emplace(k, std::move(m)).first->second;
}

const std::set<std::string>& name_meanings::parts(const std::string& name) {
  return of(name).parts;
}

const std::set<std::string>& name_meanings::leaves(const std::string& name) {
  return of(name).leaves;
}

bool name_meanings::fully_defined(const std::string& name) { return of(name).fully_defined; }

bool name_meanings::unbounded(const std::string& name) { return of(name).unbounded; }
