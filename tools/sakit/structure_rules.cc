// The rules of one diagram: what each process, external, store and flow must
// be connected to, the context diagram's shape, and whether the diagram has a
// parent process.
#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "tools/sakit/check.h"

namespace {

char letter_at(const project_diagram& d, int object) {
  return object < 0 ? 0 : d.objects[static_cast<std::size_t>(object)].letter;
}

void check_reader(check_run& run, const project_diagram& d) {
  for (const reader_message& m : d.reader_messages) {
    run.report(rule_id::reader_problem, d, m.object, "the diagram reader: " + m.text, m.line);
  }
}

// Black holes, miracles and gray holes.
void check_processes(check_run& run, const project_diagram& d) {
  for (int p : d.objects_of('P')) {
    std::vector<const project_object*> inputs, outputs;
    for (const project_object& f : d.objects) {
      if (!f.is_flow()) continue;
      flow_ends e = ends_at(f, p);
      if (e.into) inputs.push_back(&f);
      if (e.out_of) outputs.push_back(&f);
    }
    const project_object& process = d.objects[static_cast<std::size_t>(p)];
    if (!inputs.empty() && outputs.empty()) {
      run.report(rule_id::black_hole, d, p, described(process) + " has inputs but no outputs");
    }
    if (inputs.empty() && !outputs.empty()) {
      run.report(rule_id::miracle, d, p, described(process) + " has outputs but no inputs");
    }
    if (inputs.empty() || outputs.empty() || !run.model().has_dictionary) continue;
    // Only where the dictionary defines every name down to its primitives.
    bool defined = true;
    for (const auto* flows : {&inputs, &outputs}) {
      for (const project_object* f : *flows) {
        if (f->name.empty() || !run.meanings().fully_defined(f->name)) defined = false;
      }
    }
    if (!defined) continue;
    std::set<std::string> available;
    for (const project_object* f : inputs) {
      const auto& leaves = run.meanings().leaves(f->name);
      available.insert(leaves.begin(), leaves.end());
    }
    for (const project_object* f : outputs) {
      bool shares = false;
      for (const std::string& leaf : run.meanings().leaves(f->name))
        shares |= available.count(leaf) > 0;
      if (shares) continue;
      int index = static_cast<int>(f - d.objects.data());
      run.report(rule_id::gray_hole, d, index,
                 "output " + quoted(f->name) + " of " + described(process) +
                     " shares no part with its inputs");
    }
  }
}

// Flows with no process at either end, flows without a name, objects
// without a flow.
void check_flows(check_run& run, const project_diagram& d) {
  std::vector<bool> connected(d.objects.size(), false);
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const project_object& f = d.objects[i];
    if (!f.is_flow()) continue;
    for (int end : {f.source, f.destination}) {
      if (end >= 0) connected[static_cast<std::size_t>(end)] = true;
    }
    char a = letter_at(d, f.source), b = letter_at(d, f.destination);
    int index = static_cast<int>(i);
    if (a == 'E' && b == 'E') {
      run.report(rule_id::external_external, d, index, described(f) + " joins two externals");
    } else if (a == 'S' && b == 'S') {
      run.report(rule_id::store_store, d, index, described(f) + " joins two stores");
    } else if ((a == 'E' && b == 'S') || (a == 'S' && b == 'E')) {
      run.report(rule_id::external_store, d, index,
                 described(f) + " joins an external and a store");
    }
    if (f.name.empty() && a != 'S' && b != 'S') {
      run.report(rule_id::unnamed_flow, d, index, described(f) + " has no name");
    }
  }
  for (std::size_t i = 0; i < d.objects.size(); ++i) {
    const project_object& o = d.objects[i];
    if (o.is_shape() && !connected[i]) {
      run.report(rule_id::unconnected, d, static_cast<int>(i), described(o) + " has no flows");
    }
    if (o.letter == 'B' && !connected[i]) {
      run.report(rule_id::boundary_unused, d, static_cast<int>(i),
                 "boundary point " + o.id() + " has no flow");
    }
  }
}

// A splitter (route point) where a flow forks: each branch carries the
// incoming flow, an alias of it, or a part of it; a branch with anything
// else makes data at the fork.
void check_splitters(check_run& run, const project_diagram& d) {
  name_meanings& m = run.meanings();
  for (int r : d.objects_of('R')) {
    std::vector<const project_object*> incoming, branches;
    for (const project_object& f : d.objects) {
      if (!f.is_flow()) continue;
      if (f.destination == r) incoming.push_back(&f);
      if (f.source == r) branches.push_back(&f);
    }
    if (incoming.empty() || branches.empty()) continue;
    // What arrives must be known: by name, and through a definition when
    // there is a dictionary (a TBD or missing entry has no known parts).
    bool known = true;
    for (const project_object* in : incoming) {
      known &= !in->name.empty();
      if (known && run.model().has_dictionary) {
        const dict_entry* e = m.entry(in->name);
        known &= e != nullptr && (effective_definition(e).kind == def_kind::node ||
                                  effective_definition(e).kind == def_kind::primitive);
      }
    }
    if (!known) continue;
    for (const project_object* b : branches) {
      if (b->name.empty()) continue;  // carries the incoming flow as it is
      std::string key = m.key(b->name);
      bool carried = false;
      for (const project_object* in : incoming) {
        carried |= key == m.key(in->name) || m.parts(in->name).count(key) > 0;
      }
      if (carried) continue;
      std::string from;
      for (const project_object* in : incoming)
        from += (from.empty() ? "" : incoming.size() > 2 ? ", " : " and ") + quoted(in->name);
      const std::string& splitter = d.objects[static_cast<std::size_t>(r)].id();
      if (incoming.size() > 1 && !m.leaves(b->name).empty()) {
        // A join: the flow may be made of what comes in. Only its parts
        // that no incoming flow carries are new.
        std::vector<std::string> missing;
        for (const std::string& leaf : m.leaves(b->name)) {
          bool arrives = false;
          for (const project_object* in : incoming) {
            arrives |= leaf == m.key(in->name) || m.parts(in->name).count(leaf) > 0;
          }
          if (!arrives) missing.push_back(leaf);
        }
        if (missing.empty()) continue;
        std::string list;
        for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + quoted(name);
        run.report(rule_id::splitter_new_data, d, static_cast<int>(b - d.objects.data()),
                   described(*b) + " leaves splitter " + splitter + ", where " + from +
                       " join, but its part " + list + " comes in with none of them");
        continue;
      }
      run.report(rule_id::splitter_new_data, d, static_cast<int>(b - d.objects.data()),
                 described(*b) + " leaves splitter " + splitter + " but is no part of " +
                     std::string(from) + " that enters it");
    }
  }
}

void check_context(check_run& run, const project_diagram& d) {
  std::vector<int> processes = d.objects_of('P');
  if (processes.size() != 1) {
    int at = processes.size() > 1 ? processes[1] : -1;
    run.report(rule_id::context_process_count, d, at,
               "the context diagram has " + std::to_string(processes.size()) +
                   " processes; it must have exactly one");
  }
  for (int s : d.objects_of('S')) {
    run.report(rule_id::context_store, d, s,
               described(d.objects[static_cast<std::size_t>(s)]) + " is on the context diagram");
  }
}

void check_parent(check_run& run, const project_diagram& d) {
  std::string parent_number;
  int process;
  if (!parent_of(d.number, parent_number, process)) return;
  if (d.parent_process >= 0) return;
  if (process < 0) return;  // diagram 0: the context diagram's count says it
  std::string why =
      d.parent < 0 ? diagram_title(parent_number) + " does not exist"
                   : diagram_title(parent_number) + " has no process " + std::to_string(process);
  run.report(rule_id::orphan_diagram, d, -1,
             "diagram " + d.number + " has no parent process: " + why);
}

}  // namespace

void check_structure(check_run& run) {
  for (const project_diagram& d : run.model().diagrams) {
    if (d.context_only) continue;
    check_reader(run, d);
    check_processes(run, d);
    check_flows(run, d);
    check_splitters(run, d);
    if (d.is_context()) check_context(run, d);
    check_parent(run, d);
  }
}
