// The rules over the whole project: stores that are only read or only
// written anywhere, and names the dictionary lacks.
#include <map>
#include <string>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "tools/sakit/check.h"

namespace {

struct store_use {
  const project_diagram* diagram = nullptr;  // where it is first drawn
  int index = -1;
  bool read = false;
  bool written = false;
};

void check_store_use(check_run& run) {
  std::map<std::string, store_use> stores;
  std::vector<std::string> order;  // first met first
  // Every diagram read counts, also a parent read only for its child's sake;
  // a store is reported where a checked diagram first draws it.
  for (const project_diagram& d : run.model().diagrams) {
    for (int s : d.objects_of('S')) {
      const project_object& store = d.objects[static_cast<std::size_t>(s)];
      if (store.name.empty()) continue;
      std::string key = run.meanings().key(store.name);
      store_use& use = stores[key];
      if (use.diagram == nullptr && !d.context_only) {
        use.diagram = &d;
        use.index = s;
        order.push_back(key);
      }
      for (const project_object& f : d.objects) {
        if (!f.is_flow()) continue;
        flow_ends e = ends_at(f, s);
        use.read |= e.out_of;
        use.written |= e.into;
      }
    }
  }
  for (const std::string& key : order) {
    const store_use& use = stores[key];
    if (use.diagram == nullptr) continue;
    if (use.read == use.written) continue;  // both, or no flows (unconnected)
    const project_object& store = use.diagram->objects[static_cast<std::size_t>(use.index)];
    if (use.read) {
      run.report("store-read-only", *use.diagram, use.index,
                 "store " + quoted(store.name) + " is read but no diagram writes it");
    } else {
      run.report("store-write-only", *use.diagram, use.index,
                 "store " + quoted(store.name) + " is written but no diagram reads it");
    }
  }
}

// What FLOWCHK lists first: each flow and store name the dictionary lacks,
// once per occurrence, looked up as FLOWCHK looks it up.
void check_dictionary_names(check_run& run) {
  if (!run.model().has_dictionary) return;
  std::string form;
  for (const project_diagram& d : run.model().diagrams) {
    if (d.context_only) continue;
    for (std::size_t i = 0; i < d.objects.size(); ++i) {
      const project_object& o = d.objects[i];
      if (o.letter != 'F' && o.letter != 'S') continue;
      if (dictionary_standing(o.name, form) != name_standing::missing) continue;
      run.report("not-in-dictionary", d, static_cast<int>(i),
                 quoted(o.name) + " is not in the data dictionary");
    }
  }
}

}  // namespace

// The dictionary's own problems: what its reader reported, and names used
// in a definition that nothing defines.
void check_dictionary(check_run& run) {
  const project& p = run.model();
  // The reader counts lines from 0; a finding names the file's own line, so
  // the reader's "about line N" is left out of its message.
  for (const dict_problem& problem : p.dictionary.problems) {
    std::string message = problem.text;
    std::string about = " about line " + std::to_string(problem.line);
    std::size_t at = message.find(about);
    if (at != std::string::npos) message.erase(at, about.size());
    if (problem.first_line >= 0) {
      message += " (the definition on line " + std::to_string(problem.first_line + 1) + " stands)";
    }
    run.report_file("dictionary-syntax", "data.dct", problem.line + 1,
                    "the dictionary reader: " + message, problem.name);
  }
  if (!p.has_dictionary) return;
  for (const auto& [entry, line] : p.dictionary.first_references) {
    if (effective_definition(entry).kind != def_kind::none) continue;
    run.report_file("dictionary-undefined", "data.dct", line + 1,
                    quoted(entry->name) + " is used in a definition but defined nowhere",
                    entry->name);
  }
}

void check_project_rules(check_run& run) {
  check_store_use(run);
  check_dictionary_names(run);
}
