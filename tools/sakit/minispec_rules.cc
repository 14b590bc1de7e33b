// The rules of minispecs: every primitive process has one (where the project
// keeps any), a process with a child diagram has none, every minispec
// belongs to a process, and a minispec accounts for every input and output
// of its process.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/file_exists.h"
#include "sa/project/minispec_text.h"
#include "sa/project/process_data.h"
#include "tools/sakit/check.h"

namespace {

std::string child_number(const project_diagram& d, const project_object& process) {
  return d.is_context() ? "0" : d.number + "." + std::to_string(process.number);
}

// True when the process is refined by a child diagram: loaded, or on disk.
bool has_child(const project& p, const project_diagram& d, const project_object& process) {
  std::string number = child_number(d, process);
  if (p.find(number) >= 0) return true;
  const char* file = dfd_file_name(number.c_str());
  return file != nullptr && regular_file_exists(file);
}

const project_minispec* minispec_of(const project& p, const std::string& number, int process) {
  for (const project_minispec& m : p.minispecs) {
    if (m.number == number && m.process == process) return &m;
  }
  return nullptr;
}

// The data names of the project, folded as minispec text is: flow and store
// names of the diagrams and the dictionary's entries (`all`); and those a
// minispec that names one of them surely means as data (`data`): the names
// of more than one word. A single word ("customer", "final", "pass") may be
// plain prose, or the name of a person the text speaks of.
struct project_names {
  std::unordered_set<std::string> all;
  std::unordered_set<std::string> data;
  std::unordered_set<std::string> first_words;  // of `data`: where a run may start
  // Of each name in `data`, the keys of the names that fold to it.
  std::unordered_map<std::string, std::set<std::string>> keys;
};

project_names data_names(const project& p) {
  project_names names;
  for (const project_diagram& d : p.diagrams) {
    for (const project_object& o : d.objects) {
      if ((!o.is_flow() && o.letter != 'S') || o.name.empty()) continue;
      std::string folded = folded_minispec_text(o.name);
      names.all.insert(folded);
      if (folded.find(' ') == std::string::npos) continue;
      names.data.insert(folded);
      names.keys[folded].insert(data_name_key(o.name, names_ignore_case()));
    }
  }
  if (p.has_dictionary) {
    for (const dict_entry* e = first_entry(); e; e = e->next) {
      if (!e->name) continue;
      std::string folded = folded_minispec_text(e->name);
      names.all.insert(folded);
      if (folded.find(' ') == std::string::npos) continue;
      names.data.insert(folded);
      names.keys[folded].insert(data_name_key(e->name, names_ignore_case()));
    }
  }
  for (const std::string& name : names.data) {
    std::vector<name_span> first = minispec_words(name);
    if (!first.empty()) names.first_words.insert(name.substr(first[0].start, first[0].length));
  }
  return names;
}

// The data names a minispec's text names (their keys), each run of words
// taken as the longest data name it begins (up to six words), as the site
// links them. `spaced` is the same text as written.
std::vector<std::string> named_data(const std::string& folded, const std::string& spaced,
                                    const project_names& names) {
  constexpr std::size_t kLongestName = 6;
  std::vector<std::string> found;
  std::string first;
  // Word by word, without a list of them: the text may have millions.
  for (std::size_t i = 0; i < folded.size();) {
    if (!in_word(folded, i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < folded.size() && in_word(folded, end)) ++end;
    // Most words begin no data name: one lookup rules them out.
    first.assign(folded, i, end - i);
    if (!names.first_words.count(first)) {
      i = end;
      continue;
    }
    std::vector<name_span> run = minispec_words(std::string_view(folded).substr(i, 512));
    if (run.size() > kLongestName) run.resize(kLongestName);
    std::size_t taken = end;
    for (std::size_t j = run.size(); j-- > 0;) {
      std::size_t length = run[j].start + run[j].length;
      auto keys = names.keys.find(folded.substr(i, length));
      if (keys == names.keys.end()) continue;
      const std::string* key = nullptr;
      for (const std::string& k : keys->second) {
        if (words_name(spaced, i, i + length, k, names_ignore_case())) key = &k;
      }
      if (key == nullptr) continue;
      found.push_back(*key);
      taken = i + length;
      break;
    }
    i = taken;
  }
  return found;
}

void check_flows_of(check_run& run, const project_diagram& d, int p, const project_minispec& ms,
                    const project_names& project_data) {
  const std::unordered_set<std::string>& known = project_data.all;
  const project_object& process = d.objects[static_cast<std::size_t>(p)];
  std::string folded = folded_minispec_text(ms.text), spaced = spaced_minispec_text(ms.text);
  bool ignore_case = names_ignore_case();
  std::string owner = described(process);
  std::set<std::string> said;
  // Keys of what the process's flows carry.
  std::set<std::string> own = process_data_names(run.meanings(), d, p);
  // Data of other processes, or of none: the minispec uses what its
  // process has no flow for.
  for (const std::string& name : named_data(folded, spaced, project_data)) {
    if (own.count(name) || !said.insert("foreign " + name).second) continue;
    text_place at;
    if (!first_mention(ms.text, name, ignore_case, at)) at = {};
    run.report_in(rule_id::minispec_foreign_data, d, p, ms.file, ms.line + at.line,
                  "the minispec of " + owner + " names " + quoted(name) +
                      ", which no flow of the process carries",
                  ms.column + at.column - 1);
    run.findings().back().name = name;
  }
  for (const project_object& f : d.objects) {
    if (!f.is_flow()) continue;
    flow_ends e = ends_at(f, p);
    if (!e.into && !e.out_of) continue;
    std::vector<std::string> names = flow_data_names(run.meanings(), d, f);
    if (names.empty()) continue;
    bool mentioned = false;
    for (const std::string& n : names) {
      if (mentioned) break;
      std::string itself = folded_minispec_text(n);
      mentioned =
          mentions_as_itself(folded, spaced, n, ignore_case, [&](std::string_view run_of_words) {
            return run_of_words != itself && known.count(std::string(run_of_words)) > 0;
          });
    }
    if (mentioned) continue;
    for (bool input : {true, false}) {
      if (input ? !e.into : !e.out_of) continue;
      std::string key = std::string(input ? "in " : "out ") + run.meanings().key(names[0]);
      if (!said.insert(key).second) continue;
      run.report_in(input ? rule_id::minispec_input_unused : rule_id::minispec_output_unmade, d, p,
                    ms.file, ms.line,
                    std::string(input ? "input " : "output ") + quoted(names[0]) + " of " + owner +
                        " never appears in its minispec");
    }
  }
}

}  // namespace

void check_minispecs(check_run& run) {
  const project& p = run.model();
  bool keeps_minispecs = !p.minispecs.empty();
  project_names known = keeps_minispecs ? data_names(p) : project_names{};
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only || d.is_context()) continue;
    for (int i : d.objects_of('P')) {
      const project_object& process = d.objects[static_cast<std::size_t>(i)];
      const project_minispec* ms = minispec_of(p, d.number, process.number);
      std::string owner = described(process);
      if (has_child(p, d, process)) {
        if (ms) {
          run.report(rule_id::minispec_on_parent, d, i,
                     owner + " has both a child diagram (" + child_number(d, process) +
                         ") and a minispec (" + ms->file +
                         "); the child diagram already describes it");
        }
        continue;
      }
      if (ms == nullptr) {
        if (keeps_minispecs) {
          // In a model text the minispec is written under the statement.
          bool in_model = d.file.size() > 3 && d.file.compare(d.file.size() - 3, 3, ".sa") == 0;
          run.report(rule_id::minispec_missing, d, i,
                     owner + " has neither a child diagram nor a minispec (" +
                         (in_model ? std::string("'| ' lines under its statement")
                                   : minispec_name(d.number, process.number)) +
                         ")");
        }
        continue;
      }
      check_flows_of(run, d, i, *ms, known);
    }
  }
  // Minispecs that belong to no process.
  for (const project_minispec& ms : p.minispecs) {
    int diagram = p.find(ms.number);
    std::string why;
    if (diagram < 0) {
      // Not loaded, but there: a narrower check, not an orphan.
      if (regular_file_exists(dfd_file_name(ms.number.c_str()))) continue;
      why = "there is no " + diagram_title(ms.number);
    } else {
      const project_diagram& d = p.diagrams[static_cast<std::size_t>(diagram)];
      bool found = false;
      for (int i : d.objects_of('P')) {
        found |= d.objects[static_cast<std::size_t>(i)].number == ms.process;
      }
      if (found) continue;
      why = diagram_title(ms.number) + " has no process " + std::to_string(ms.process);
    }
    run.report_file(rule_id::minispec_orphan, ms.file, ms.line,
                    "minispec " + ms.file + " belongs to no process: " + why);
  }
}
