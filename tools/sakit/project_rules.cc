// The rules over the whole project: stores that are only read or only
// written anywhere, and names the dictionary lacks.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/text/encoding.h"
#include "tools/sakit/check.h"
#include "tools/sakit/minispec_record.h"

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
      run.report(rule_id::store_read_only, *use.diagram, use.index,
                 "store " + quoted(store.name) + " is read but no diagram writes it");
    } else {
      run.report(rule_id::store_write_only, *use.diagram, use.index,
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
      run.report(rule_id::not_in_dictionary, d, static_cast<int>(i),
                 quoted(o.name) + " is not in the data dictionary");
    }
  }
}

}  // namespace

namespace {

// The first member of an entry's alias group stands for the group.
const dict_entry* group_of(const dict_entry* e) {
  return e && e->alias && e->alias->first_member ? e->alias->first_member : e;
}

// The entries (as their groups) an entry's definition names directly.
std::vector<const dict_entry*> named_in(const dict_entry* e) {
  std::vector<const dict_entry*> named;
  definition d = effective_definition(e);
  if (d.kind != def_kind::node) return named;
  std::vector<const def_node*> pending{d.node};
  while (!pending.empty()) {
    const def_node* node = pending.back();
    pending.pop_back();
    if (node == nullptr) continue;
    for (int i = 0; i < node->child_count; ++i) {
      if (node->kind == DEF_NAME)
        named.push_back(group_of(node->children[i].entry));
      else
        pending.push_back(node->children[i].node);
    }
  }
  return named;
}

// A datum that contains itself (a = b + c. b = a.) has no layout. The
// definitions that reach one another (strongly connected, Tarjan's way, in
// time linear in the dictionary) are one error, at the last of their
// definitions in the file.
void check_cycles(check_run& run, const dict_reading& reading) {
  std::vector<const dict_entry*> entries;  // by group, each with its line
  std::vector<int> line_of;
  std::unordered_map<const dict_entry*, std::size_t> index_of;
  for (const auto& [entry, line] : reading.definitions) {
    if (!index_of.emplace(group_of(entry), entries.size()).second) continue;
    entries.push_back(group_of(entry));
    line_of.push_back(line);
  }
  std::vector<std::vector<std::size_t>> next(entries.size());
  std::vector<bool> self_loop(entries.size(), false);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    for (const dict_entry* e : named_in(entries[i])) {
      auto found = index_of.find(e);
      if (found == index_of.end()) continue;  // defined nowhere: no cycle through it
      next[i].push_back(found->second);
      if (found->second == i) self_loop[i] = true;
    }
  }
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> order(entries.size(), kNone), low(entries.size(), 0);
  std::vector<bool> on_stack(entries.size(), false);
  std::vector<std::size_t> stack;
  std::size_t counter = 0;
  struct frame {
    std::size_t node, at;
  };
  for (std::size_t root = 0; root < entries.size(); ++root) {
    if (order[root] != kNone) continue;
    std::vector<frame> walk{{root, 0}};
    order[root] = low[root] = counter++;
    stack.push_back(root);
    on_stack[root] = true;
    while (!walk.empty()) {
      frame& f = walk.back();
      if (f.at < next[f.node].size()) {
        std::size_t n = next[f.node][f.at++];
        if (order[n] == kNone) {
          order[n] = low[n] = counter++;
          stack.push_back(n);
          on_stack[n] = true;
          walk.push_back({n, 0});
        } else if (on_stack[n]) {
          low[f.node] = std::min(low[f.node], order[n]);
        }
        continue;
      }
      std::size_t node = f.node;
      walk.pop_back();
      if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[node]);
      if (low[node] != order[node]) continue;
      std::vector<std::size_t> component;
      for (;;) {
        std::size_t m = stack.back();
        stack.pop_back();
        on_stack[m] = false;
        component.push_back(m);
        if (m == node) break;
      }
      if (component.size() == 1 && !self_loop[node]) continue;
      // In the file's order, the closing definition last.
      std::sort(component.begin(), component.end(),
                [&](std::size_t a, std::size_t b) { return line_of[a] < line_of[b]; });
      const dict_entry* closing = entries[component.back()];
      int closing_line = line_of[component.back()];
      constexpr std::size_t kShown = 10;
      std::string names;
      for (std::size_t k = 0; k < component.size() && k < kShown; ++k) {
        names += (k ? ", " : "") + quoted(entries[component[k]]->name);
      }
      if (component.size() > kShown) {
        names += " and " + std::to_string(component.size() - kShown) + " more";
      }
      run.report_file(rule_id::dictionary_cycle, "data.dct", closing_line + 1,
                      "the definition of " + quoted(closing->name) + " closes a cycle through " +
                          names + ": a datum cannot contain itself",
                      closing->name);
    }
  }
}

// Line `index` (from 0) of the project's data.dct, as bytes; empty when
// it cannot be read.
std::string dictionary_line(int index) {
  std::optional<std::string> text = regular_file_text("data.dct");
  if (!text) return "";
  std::size_t start = 0;
  for (int i = 0; i < index && start != std::string::npos; ++i) {
    start = text->find('\n', start);
    if (start != std::string::npos) ++start;
  }
  if (start == std::string::npos) return "";
  std::size_t end = text->find_first_of("\r\n", start);
  return as_latin1_text(
      text->substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// Where on its line a syntax error is, and for the commonest one (a name
// that starts with a digit, which the reader takes for a number) how to
// write it. `column` is 0 when the place cannot be told.
std::string syntax_hint(const std::string& line, const std::string& message, int& column) {
  column = 0;
  if (message.find("Got Number") != std::string::npos) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      bool starts = i == 0 || std::string_view(" \t=+{[|(").find(line[i - 1]) != std::string::npos;
      if (!starts || line[i] < '0' || line[i] > '9') continue;
      std::size_t end = line.find_first_of(".+=|]}),", i);
      std::string name = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      column = static_cast<int>(i) + 1;
      return "; a name that starts with a digit is written with a backslash: \\" + printable(name);
    }
    return "";
  }
  std::size_t got = message.rfind("Got ");
  if (got != std::string::npos && message.size() == got + 5) {
    std::size_t at = line.find(message.back());
    if (at != std::string::npos) column = static_cast<int>(at) + 1;
  }
  return "";
}

}  // namespace

// The dictionary's own problems: what its reader reported, names used in a
// definition that nothing defines, and definitions that contain themselves.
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
    int column = 0;
    if (problem.syntax) message += syntax_hint(dictionary_line(problem.line), message, column);
    run.report_file(rule_id::dictionary_syntax, "data.dct", problem.line + 1,
                    "the dictionary reader: " + message, problem.name);
    run.findings().back().column = column;
  }
  if (!p.has_dictionary) return;
  check_cycles(run, p.dictionary);
  auto in_dropped_entry = [&](const dict_entry* entry, int line) {
    for (const auto& d : p.dictionary.dropped) {
      if (d.entry == entry || (line >= d.first_line && line <= d.error_line)) return true;
    }
    return false;
  };
  for (const auto& [entry, line] : p.dictionary.first_references) {
    if (effective_definition(entry).kind != def_kind::none) continue;
    // Named only in an entry a syntax error dropped: that error is the
    // finding, not a name it left undefined.
    if (in_dropped_entry(entry, line)) continue;
    run.report_file(rule_id::dictionary_undefined, "data.dct", line + 1,
                    quoted(entry->name) + " is used in a definition but defined nowhere",
                    entry->name);
  }
}

void check_project_rules(check_run& run) {
  check_store_use(run);
  check_dictionary_names(run);
}
