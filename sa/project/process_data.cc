/*
 * Gathers every name under which a flow's data may appear in a minispec, per flow and per process,
 * through name_meanings for aliases and parts.
 */
#include "sa/project/process_data.h"

#include "sa/dictionary/dict_store.h"
#include "sa/project/minispec_text.h"

std::vector<std::string> flow_data_names(name_meanings& meanings, const project_diagram& d,
                                         const project_object& flow) {
  std::string name = d.carried_name(flow);
  std::vector<std::string> names;
  // A flow with no carried name contributes nothing, not even parts.
  if (name.empty()) return names;
  names.push_back(name);
  const dict_entry* e = meanings.entry(name);
  if (e && e->alias) {
    // Aliases come from the entry as written, walking its group's member list from the first
    // member.
    for (const dict_entry* m = e->alias->first_member; m; m = m->next_member)
      names.push_back(m->name);
  }
  for (const std::string& part : meanings.parts(name)) names.push_back(part);
  return names;
}

std::set<std::string> process_data_names(name_meanings& meanings, const project_diagram& d,
                                         int process) {
  std::set<std::string> own;
  for (const project_object& f : d.objects) {
    if (!f.is_flow()) continue;
    bool touches = f.source == process || f.destination == process;
    if (!touches) continue;
    for (const std::string& n : flow_data_names(meanings, d, f)) {
      // Keys follow the dictionary's case choice, so they compare equal to the data_name_key of
      // words in a minispec.
      own.insert(data_name_key(n, names_ignore_case()));
    }
    for (int end : {f.source, f.destination}) {
      // An end of -1 has no object and is skipped; a store at either end also adds its own name.
      if (end >= 0 && d.objects[static_cast<std::size_t>(end)].letter == 'S')
        own.insert(
            data_name_key(d.objects[static_cast<std::size_t>(end)].name, names_ignore_case()));
    }
  }
  return own;
}
