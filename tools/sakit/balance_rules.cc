// Level balancing: what flows into and out of a process on a parent diagram
// is what crosses the boundary of its child diagram, where a parent flow may
// arrive split into the parts the dictionary defines for it.
#include <set>
#include <string>
#include <vector>

#include "tools/sakit/check.h"

namespace {

struct side_flow {
  const project_diagram* diagram;
  int index;
  const std::string& name() const { return diagram->objects[static_cast<std::size_t>(index)].name; }
};

// One direction of a balance: the parent's flows and the child's boundary
// flows that run that way.
struct direction {
  bool input;
  std::vector<side_flow> parent, child;
};

bool subset(const std::set<std::string>& a, const std::set<std::string>& b) {
  for (const std::string& x : a) {
    if (!b.count(x)) return false;
  }
  return true;
}

// Outside a child diagram: its boundary points, the externals drawn on it,
// and the stores the parent diagram shows too.
std::vector<bool> outside_of(check_run& run, const project_diagram& child,
                             const project_diagram& parent) {
  std::set<std::string> parent_stores;
  for (int s : parent.objects_of('S')) {
    parent_stores.insert(run.meanings().key(parent.objects[static_cast<std::size_t>(s)].name));
  }
  std::vector<bool> outside(child.objects.size(), false);
  for (std::size_t i = 0; i < child.objects.size(); ++i) {
    const project_object& o = child.objects[i];
    outside[i] = o.letter == 'B' || o.letter == 'E' ||
                 (o.letter == 'S' && parent_stores.count(run.meanings().key(o.name)) > 0);
  }
  return outside;
}

void balance_direction(check_run& run, const direction& dir, const project_diagram& child,
                       const project_diagram& parent, const project_object& process) {
  name_meanings& m = run.meanings();
  std::set<std::string> child_keys, child_leaves, parent_keys, parent_parts, parent_leaves;
  for (const side_flow& c : dir.child) {
    child_keys.insert(m.key(c.name()));
    const auto& leaves = m.leaves(c.name());
    child_leaves.insert(leaves.begin(), leaves.end());
  }
  for (const side_flow& p : dir.parent) {
    parent_keys.insert(m.key(p.name()));
    const auto& parts = m.parts(p.name());
    parent_parts.insert(parts.begin(), parts.end());
    const auto& leaves = m.leaves(p.name());
    parent_leaves.insert(leaves.begin(), leaves.end());
  }
  std::string owner = "process " + std::to_string(process.number) + " " + quoted(process.name);
  const char* kind = dir.input ? "input" : "output";
  auto undecided = [&](const project_diagram& d, const side_flow& f) {
    run.report("balance-undecided", d, f.index,
               "the definition of " + quoted(f.name()) + " reaches more than " +
                   std::to_string(name_meanings::kMaxParts) +
                   " names: its balance between process " + std::to_string(process.number) +
                   " and diagram " + child.number + " is not decided");
  };
  bool parent_undecided = false;
  for (const side_flow& p : dir.parent) {
    if (child_keys.count(m.key(p.name()))) continue;
    if (m.unbounded(p.name())) {
      undecided(parent, p);
      parent_undecided = true;
      continue;
    }
    const auto& leaves = m.leaves(p.name());
    std::vector<std::string> missing;
    for (const std::string& leaf : leaves) {
      if (!child_leaves.count(leaf)) missing.push_back(leaf);
    }
    if (missing.empty()) continue;
    std::string what = std::string(kind) + " " + quoted(p.name()) + " of " + owner;
    if (missing.size() == leaves.size()) {
      run.report(dir.input ? "balance-missing-input" : "balance-missing-output", parent, p.index,
                 what + (dir.input ? " does not enter diagram " : " does not leave diagram ") +
                     child.number);
      continue;
    }
    std::string list;
    for (const std::string& leaf : missing) list += (list.empty() ? "" : ", ") + quoted(leaf);
    run.report("balance-partial", parent, p.index,
               "diagram " + child.number + (dir.input ? " takes" : " makes") + " only part of " +
                   what + "; it lacks " + list);
  }
  for (const side_flow& c : dir.child) {
    std::string key = m.key(c.name());
    if (parent_keys.count(key) || parent_parts.count(key)) continue;
    if (parent_undecided) continue;  // said on the parent's flow
    if (m.unbounded(c.name())) {
      undecided(child, c);
      continue;
    }
    if (subset(m.leaves(c.name()), parent_leaves)) continue;
    run.report(dir.input ? "balance-extra-input" : "balance-extra-output", child, c.index,
               quoted(c.name()) + (dir.input ? " enters diagram " : " leaves diagram ") +
                   child.number + " but is no " + kind + " of " + owner + " on diagram " +
                   parent.number);
  }
}

void balance(check_run& run, const project_diagram& child) {
  const project_diagram& parent = run.model().diagrams[static_cast<std::size_t>(child.parent)];
  int p = child.parent_process;
  direction in{true, {}, {}}, out{false, {}, {}};
  for (std::size_t i = 0; i < parent.objects.size(); ++i) {
    const project_object& f = parent.objects[i];
    if (!f.is_flow() || f.name.empty()) continue;
    flow_ends e = ends_at(f, p);
    if (e.into) in.parent.push_back({&parent, static_cast<int>(i)});
    if (e.out_of) out.parent.push_back({&parent, static_cast<int>(i)});
  }
  std::vector<bool> outside = outside_of(run, child, parent);
  auto is_outside = [&](int o) { return o >= 0 && outside[static_cast<std::size_t>(o)]; };
  for (std::size_t i = 0; i < child.objects.size(); ++i) {
    const project_object& f = child.objects[i];
    if (!f.is_flow() || f.name.empty()) continue;
    bool from_outside = is_outside(f.source), to_outside = is_outside(f.destination);
    if (from_outside == to_outside) continue;  // does not cross the boundary
    bool enters = from_outside || f.bidirectional;
    bool leaves = to_outside || f.bidirectional;
    if (enters) in.child.push_back({&child, static_cast<int>(i)});
    if (leaves) out.child.push_back({&child, static_cast<int>(i)});
  }
  const project_object& process = parent.objects[static_cast<std::size_t>(p)];
  balance_direction(run, in, child, parent, process);
  balance_direction(run, out, child, parent, process);
}

}  // namespace

void check_balancing(check_run& run) {
  for (const project_diagram& d : run.model().diagrams) {
    if (d.context_only || d.parent < 0 || d.parent_process < 0) continue;
    balance(run, d);
  }
}
