// What a flow or store name stands for through the data dictionary.
//
// Names of one alias group count as one name, and an alias stands for its
// group's definition. The parts of a name are the names in its definition at
// every depth (additions, choices, options, iterations); its leaves are the
// parts that have no such definition, or the name itself when it has none.
// Cycles in the dictionary end the descent where they close.
//
// A name whose definition reaches more than kMaxParts names (a dictionary
// whose references run through most of it) is taken as a name of its own:
// no parts, itself its leaf. Comparing such sets for every flow would cost
// more than any analyst's question is worth.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

struct dict_entry;

class name_meanings {
 public:
  static constexpr std::size_t kMaxParts = 4096;

  // Without a dictionary, a name means itself: no parts, itself its leaf.
  explicit name_meanings(bool use_dictionary) : use_dictionary_(use_dictionary) {}

  // The key that names of one meaning share: the name as the dictionary
  // reader gives it (white space folded), the first member of its alias
  // group in its place, letters folded when the comparison ignores case.
  std::string key(const std::string& name);
  // Keys of the parts and of the leaves of a name.
  const std::set<std::string>& parts(const std::string& name);
  const std::set<std::string>& leaves(const std::string& name);
  // True when the dictionary defines every leaf of the name as PRIMITIVE
  // (none is TBD, undefined or missing).
  bool fully_defined(const std::string& name);
  // The entry of a name as the dictionary has it (not its alias group's
  // first member), or none; and the key of an entry (its group's).
  const dict_entry* entry(const std::string& name) const;
  std::string key(const dict_entry* e) const;
  // True when the name's definition reaches more than kMaxParts names: its
  // parts and leaves are then unknown, and a balance through it undecided.
  bool unbounded(const std::string& name);

 private:
  struct meaning {
    const dict_entry* entry = nullptr;  // none when the dictionary lacks it
    std::set<std::string> parts;
    std::set<std::string> leaves;
    bool fully_defined = false;
    bool unbounded = false;
  };
  const meaning& of(const std::string& name);
  std::string key_of_entry(const dict_entry* e) const;

  bool use_dictionary_;
  std::map<std::string, meaning> known_;  // by key
  // Entries whose definition reaches too far: whatever reaches one of them
  // does too, which ends most descents early.
  std::set<const dict_entry*> unbounded_;
};
