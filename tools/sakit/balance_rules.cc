// Level balancing: what flows into and out of a process on a parent diagram
// is what crosses the boundary of its child diagram. Names are matched
// through the dictionary: a child's flow balances a parent's flow when it is
// the same name, an alias of it, or one of its parts; the parent's flow is
// covered when its parts arrive, as its definition lays them out (required,
// optional, alternatives).
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/text/ascii_case.h"
#include "tools/sakit/check.h"

namespace {

struct side_flow {
  const project_diagram* diagram;
  int index;
  std::string name;  // the flow's name, or for an unnamed store flow the store's
  bool from_store;   // read from (or written to) a store
  const project_object& object() const { return diagram->objects[static_cast<std::size_t>(index)]; }
};

// One direction of a balance: the parent's flows and the child's boundary
// flows that run that way.
struct direction {
  bool input;
  std::vector<side_flow> parent, child;
};

// How much of a name arrives in the child.
enum class cover { full, partial, none };

struct missing_part {
  std::string name;  // as the definition writes it
  bool required;
};

struct coverage {
  cover how = cover::none;
  std::vector<missing_part> missing;
  bool undecided = false;  // the walk met the expansion bound or a cycle
  std::string cycle;       // the name whose definition leads back into the walk
};

// Walks a parent flow's definition against the keys of the child's flows.
class coverage_walk {
 public:
  coverage_walk(name_meanings& m, const std::set<std::string>& arrived)
      : meanings_(m), arrived_(arrived) {}

  coverage of_entry(const dict_entry* e) {
    coverage c;
    c.how = name(e, true, c.missing);
    c.cycle = cycle_;
    c.undecided = steps_ > name_meanings::kMaxParts || !cycle_.empty();
    return c;
  }

 private:
  cover name(const dict_entry* e, bool required, std::vector<missing_part>& missing) {
    if (arrived_.count(meanings_.key(e))) return cover::full;
    definition d = effective_definition(e);
    // A datum that contains itself has no parts to count (dictionary-cycle
    // says so): the balance through it is not decided.
    if (d.kind == def_kind::node && on_path_.count(e) && cycle_.empty()) cycle_ = e->name;
    if (d.kind != def_kind::node || on_path_.count(e) || ++steps_ > name_meanings::kMaxParts) {
      // A leaf, or a cycle back into the walk: the name itself is missing.
      if (!on_path_.count(e)) missing.push_back({e->name, required});
      return cover::none;
    }
    on_path_.insert(e);
    std::vector<missing_part> inner;
    cover c = node(d.node, required, inner);
    on_path_.erase(e);
    if (c == cover::none) {
      missing.push_back({e->name, required});  // the highest level missing
    } else {
      missing.insert(missing.end(), inner.begin(), inner.end());
    }
    return c;
  }

  cover node(const def_node* n, bool required, std::vector<missing_part>& missing) {
    if (n == nullptr) return cover::full;
    switch (n->kind) {
      case DEF_NAME:
        return n->child_count > 0 && n->children[0].entry
                   ? name(n->children[0].entry, required, missing)
                   : cover::full;
      case DEF_OPTIONAL:
        return all_of(n, false, missing);
      case DEF_ITERATION:
        return all_of(n, required && n->lower >= 1, missing);
      case DEF_CHOICE: {
        // Both alternatives present balance; one missing is worth a warning;
        // none at all is the choice missing.
        std::vector<missing_part> inner;
        int full = 0, any = 0;
        for (int i = 0; i < n->child_count; ++i) {
          std::vector<missing_part> alternative;
          cover c = node(n->children[i].node, false, alternative);
          if (c != cover::none) ++any;
          if (c == cover::full) ++full;
          inner.insert(inner.end(), alternative.begin(), alternative.end());
        }
        if (any == 0) {
          std::string names;
          for (const missing_part& p : inner) names += (names.empty() ? "" : " or ") + p.name;
          missing.push_back({names, required});
          return cover::none;
        }
        missing.insert(missing.end(), inner.begin(), inner.end());
        return full == n->child_count ? cover::full : cover::partial;
      }
      default:  // an addition
        return all_of(n, required, missing);
    }
  }

  cover all_of(const def_node* n, bool required, std::vector<missing_part>& missing) {
    int full = 0, none = 0;
    for (int i = 0; i < n->child_count; ++i) {
      cover c = node(n->children[i].node, required, missing);
      if (c == cover::full) ++full;
      if (c == cover::none) ++none;
    }
    if (full == n->child_count) return cover::full;
    if (none == n->child_count) return cover::none;
    return cover::partial;
  }

  name_meanings& meanings_;
  const std::set<std::string>& arrived_;
  std::set<const dict_entry*> on_path_;
  std::size_t steps_ = 0;
  std::string cycle_;
};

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

// True when two names are one but for letter case and runs of blanks.
bool same_but_case_and_blanks(const std::string& a, const std::string& b) {
  std::string x = dictionary_form(a), y = dictionary_form(b);
  if (x.size() != y.size() || x == y) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (to_lower_ascii(static_cast<unsigned char>(x[i])) !=
        to_lower_ascii(static_cast<unsigned char>(y[i]))) {
      return false;
    }
  }
  return true;
}

// A flow as balancing sees it: an unnamed flow to or from a store carries
// the store's records, so it stands for the store's name.
side_flow side_of(const project_diagram& d, int index) {
  const project_object& f = d.objects[static_cast<std::size_t>(index)];
  return side_flow{&d, index, d.carried_name(f), d.store_end(f) >= 0};
}

// Ten names at most; a longer list says how many more.
std::string listed(const std::vector<std::string>& names) {
  constexpr std::size_t kShown = 10;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < kShown; ++i) {
    list += (list.empty() ? "" : ", ") + quoted(names[i]);
  }
  if (names.size() > kShown) list += " and " + std::to_string(names.size() - kShown) + " more";
  return list;
}

// One direction of the balance between a process and its child diagram:
// each parent flow must arrive on the child (whole, in its parts, or inside
// a larger flow), and each child boundary flow must be one of the parent's.
class direction_balance {
 public:
  direction_balance(check_run& run, const direction& dir, const project_diagram& child,
                    const project_diagram& parent, const project_object& process)
      : run_(run),
        m_(run.meanings()),
        dir_(dir),
        child_(child),
        parent_(parent),
        process_(process),
        owner_(described(process)),
        kind_(dir.input ? "input" : "output"),
        where_("diagram " + child.number) {
    for (const side_flow& c : dir.child) {
      child_keys_.insert(m_.key(c.name));
      child_by_key_.emplace(m_.key(c.name), &c);
    }
    for (const side_flow& p : dir.parent) parent_keys_.insert(m_.key(p.name));
    for (const side_flow& c : dir.child) {
      if (!parent_keys_.count(m_.key(c.name))) extra_child_flows_.push_back(&c);
    }
  }

  void check() {
    bool parent_undecided = false;
    for (const side_flow& p : dir_.parent) parent_undecided |= !check_parent_flow(p);
    check_child_flows(parent_undecided);
  }

 private:
  // A parent flow that arrives inside a larger child flow that balances no
  // parent flow (it holds the parent's as a part) is there: the child's
  // flow is the one to report, as extra. (The parts are looked up in each
  // flow's own set: a union of sets of thousands of names per diagram cost
  // seconds on a large project.)
  bool inside_extra_child_flow(const std::string& key) {
    for (const side_flow* c : extra_child_flows_) {
      if (m_.parts(c->name).count(key)) return true;
    }
    return false;
  }

  void undecided(const project_diagram& d, const side_flow& f, const std::string& cycle = {}) {
    std::string why =
        cycle.empty() ? "reaches more than " + std::to_string(name_meanings::kMaxParts) + " names"
                      : "runs in a cycle back to " + quoted(cycle);
    run_.report(rule_id::balance_undecided, d, f.index,
                "the definition of " + quoted(f.name) + " " + why +
                    ": its balance between process " + std::to_string(process_.number) + " and " +
                    where_ + " is not decided");
  }

  // Data and control balance only with their own kind (Ward and Mellor).
  void check_kind(const side_flow& p, const side_flow& same) {
    bool parent_control = p.object().letter == 'C';
    if (parent_control == (same.object().letter == 'C')) return;
    run_.report(rule_id::balance_flow_kind, child_, same.index,
                std::string(parent_control ? "control flow " : "data flow ") + quoted(p.name) +
                    " of " + owner_ + (dir_.input ? " enters " : " leaves ") + where_ +
                    (parent_control ? " as a data flow" : " as a control flow"));
  }

  // Without a definition no part of a flow can be recognised: say so.
  std::string why_parts_unknown(const side_flow& p, const dict_entry* e) {
    if (!run_.model().has_dictionary) return "";
    def_kind k = e ? effective_definition(e).kind : def_kind::none;
    if (k == def_kind::none) {
      return " (the dictionary does not define " + quoted(p.name) + ", so its parts are unknown)";
    }
    if (k == def_kind::tbd) {
      return " (the dictionary has " + quoted(p.name) + " as TBD, so its parts are unknown)";
    }
    return "";
  }

  // A child flow that is most likely the missing one under another name:
  // the same but for letter case or blanks (a typo), or the same parts (a
  // renamed flow), with how the two become one name.
  std::string likely_twin(const side_flow& p) {
    for (const side_flow& other : dir_.child) {
      if (parent_keys_.count(m_.key(other.name)) || !same_but_case_and_blanks(other.name, p.name))
        continue;
      return "; " + quoted(other.name) + (dir_.input ? " that enters it" : " that leaves it") +
             " differs only in letter case or blanks: -i compares names without letter case, "
             "or sakit rename makes them one";
    }
    const auto& leaves = m_.parts(p.name).empty() ? std::set<std::string>{} : m_.leaves(p.name);
    for (const side_flow& other : dir_.child) {
      if (leaves.empty() || parent_keys_.count(m_.key(other.name))) continue;
      if (m_.parts(other.name).empty() || m_.leaves(other.name) != leaves) continue;
      return "; " + quoted(other.name) + (dir_.input ? " that enters it" : " that leaves it") +
             " has the same parts: if the two are one datum, an alias (" + other.name + " = " +
             p.name + ".) makes them one name";
    }
    return "";
  }

  // Part of a parent flow arrives. What a process reads from a store may be
  // only what it needs of the records: partial flows matter between
  // processes.
  void report_missing_parts(const side_flow& p, const coverage& c, const std::string& what) {
    std::vector<std::string> required_parts, optional_parts;
    for (const missing_part& part : c.missing) {
      (part.required && !(dir_.input && p.from_store) ? required_parts : optional_parts)
          .push_back(part.name);
    }
    std::string required = listed(required_parts), optional = listed(optional_parts);
    std::string lacks =
        where_ + (dir_.input ? " takes" : " makes") + " only part of " + what + "; it lacks ";
    if (!required.empty()) {
      run_.report(dir_.input ? rule_id::balance_missing_input : rule_id::balance_missing_output,
                  parent_, p.index, lacks + required);
    }
    if (!optional.empty() && !(dir_.input && p.from_store)) {
      run_.report(rule_id::balance_partial, parent_, p.index, lacks + optional);
    }
  }

  // False when the flow's balance cannot be decided.
  bool check_parent_flow(const side_flow& p) {
    std::string key = m_.key(p.name);
    std::string what = std::string(kind_) + " " + quoted(p.name) + " of " + owner_;
    if (auto same = child_by_key_.find(key); same != child_by_key_.end()) {
      check_kind(p, *same->second);
      return true;
    }
    if (m_.unbounded(p.name)) {
      undecided(parent_, p);
      return false;
    }
    if (run_.dropped_by_syntax_error(p.name)) return false;  // its entry's error is the finding
    const dict_entry* e = m_.entry(p.name);
    coverage c;
    if (e != nullptr) c = coverage_walk(m_, child_keys_).of_entry(e);
    if (c.undecided) {
      undecided(parent_, p, c.cycle);
      return false;
    }
    if (c.how == cover::full || (c.how == cover::none && inside_extra_child_flow(key))) return true;
    if (c.how == cover::none) {
      run_.report(dir_.input ? rule_id::balance_missing_input : rule_id::balance_missing_output,
                  parent_, p.index,
                  what + (dir_.input ? " does not enter " : " does not leave ") + where_ +
                      why_parts_unknown(p, e) + likely_twin(p));
      return true;
    }
    report_missing_parts(p, c, what);
    return true;
  }

  void check_child_flows(bool parent_undecided) {
    std::set<std::string> parent_parts;
    for (const side_flow& p : dir_.parent) {
      const auto& parts = m_.parts(p.name);
      parent_parts.insert(parts.begin(), parts.end());
    }
    for (const side_flow& c : dir_.child) {
      std::string key = m_.key(c.name);
      if (parent_keys_.count(key) || parent_parts.count(key)) continue;
      // An unnamed store flow stands for the store's records; the parent's
      // flow from that store may name one record (a part of them).
      if (c.from_store && c.object().name.empty()) {
        const auto& records = m_.parts(c.name);
        bool one_record = false;
        for (const side_flow& p : dir_.parent) {
          one_record |= p.from_store && records.count(m_.key(p.name)) > 0;
        }
        if (one_record) continue;
      }
      if (parent_undecided) continue;  // said on the parent's flow
      if (run_.dropped_by_syntax_error(c.name)) continue;
      if (m_.unbounded(c.name)) {
        undecided(child_, c);
        continue;
      }
      run_.report(dir_.input ? rule_id::balance_extra_input : rule_id::balance_extra_output, child_,
                  c.index,
                  quoted(c.name) + (dir_.input ? " enters " : " leaves ") + where_ + " but is no " +
                      kind_ + " of " + owner_ + " on " + diagram_title(parent_.number));
    }
  }

  check_run& run_;
  name_meanings& m_;
  const direction& dir_;
  const project_diagram& child_;
  const project_diagram& parent_;
  const project_object& process_;
  std::string owner_;
  const char* kind_;
  std::string where_;
  std::set<std::string> child_keys_, parent_keys_;
  std::map<std::string, const side_flow*> child_by_key_;
  std::vector<const side_flow*> extra_child_flows_;
};

void balance_direction(check_run& run, const direction& dir, const project_diagram& child,
                       const project_diagram& parent, const project_object& process) {
  direction_balance(run, dir, child, parent, process).check();
}

void balance(check_run& run, const project_diagram& child) {
  const project_diagram& parent = run.model().diagrams[static_cast<std::size_t>(child.parent)];
  int p = child.parent_process;
  direction in{true, {}, {}}, out{false, {}, {}};
  for (std::size_t i = 0; i < parent.objects.size(); ++i) {
    const project_object& f = parent.objects[i];
    if (!f.is_flow()) continue;
    side_flow s = side_of(parent, static_cast<int>(i));
    if (s.name.empty()) continue;
    flow_ends e = ends_at(f, p);
    if (e.into) in.parent.push_back(s);
    if (e.out_of) out.parent.push_back(s);
  }
  std::vector<bool> outside = outside_of(run, child, parent);
  auto is_outside = [&](int o) { return o >= 0 && outside[static_cast<std::size_t>(o)]; };
  for (std::size_t i = 0; i < child.objects.size(); ++i) {
    const project_object& f = child.objects[i];
    if (!f.is_flow()) continue;
    side_flow s = side_of(child, static_cast<int>(i));
    if (s.name.empty()) continue;
    bool from_outside = is_outside(f.source), to_outside = is_outside(f.destination);
    if (from_outside == to_outside) continue;  // does not cross the boundary
    bool enters = from_outside || f.bidirectional;
    bool leaves = to_outside || f.bidirectional;
    if (enters) in.child.push_back(s);
    if (leaves) out.child.push_back(s);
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
