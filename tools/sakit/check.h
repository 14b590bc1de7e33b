// `sakit check`: the method's rules over a whole project. Balancing between a
// parent process and its child diagram through the data dictionary, the
// structural rules of each diagram, and the rules over the whole project.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "sa/project/name_meaning.h"
#include "sa/project/project.h"
#include "tools/sakit/findings.h"

// The rules a run leaves out (--disable) and the ones off by default it
// takes (--enable).
struct rule_selection {
  std::set<std::string> disabled;
  std::set<std::string> enabled;
};

// Everything a rule needs, and where its findings go.
class check_run {
 public:
  check_run(const project& p, name_meanings& meanings, const rule_selection& rules)
      : project_(p), meanings_(meanings), rules_(rules) {}

  const project& model() const { return project_; }
  name_meanings& meanings() { return meanings_; }
  bool enabled(rule_id rule) const;

  // A finding of `rule` about object `object` (an index, or -1 for the whole
  // diagram, placed at `line`).
  void report(rule_id rule, const project_diagram& d, int object, const std::string& message,
              int line = 1);
  // A finding about object `object` of a diagram, placed in another file
  // (its minispec) at `line`; the diagram's allowances apply.
  void report_in(rule_id rule, const project_diagram& d, int object, const std::string& file,
                 int line, const std::string& message, int column = 0);
  // A finding about a file that is no diagram (the dictionary); `name` is
  // the data name it concerns, if any.
  void report_file(rule_id rule, const std::string& file, int line, const std::string& message,
                   const std::string& name = "");

  std::vector<finding>& findings() { return findings_; }
  // True when a syntax error in the dictionary dropped the entry of
  // `name`: what it holds is unknown, and the syntax error is the finding.
  bool dropped_by_syntax_error(const std::string& name);
  // Whether an allowance silenced a finding in this run.
  bool used(const allowance& a) const { return used_.count(&a) > 0; }

 private:
  const project& project_;
  name_meanings& meanings_;
  const rule_selection& rules_;
  std::vector<finding> findings_;
  std::set<const allowance*> used_;
  std::set<const dict_entry*> dropped_;
  bool dropped_known_ = false;
};

// The rules, each over the whole project.
void check_balancing(check_run& run);
void check_structure(check_run& run);
void check_project_rules(check_run& run);
void check_dictionary(check_run& run);
void check_minispecs(check_run& run);

// All of them, the findings sorted by file and line.
std::vector<finding> check_project(const project& p, name_meanings& meanings,
                                   const rule_selection& rules = {});

// "the context diagram", "diagram 0.3".
inline std::string diagram_title(const std::string& number) {
  return number == "-1" ? "the context diagram" : "diagram " + number;
}

// A name as the findings quote it.
inline std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// An object as the findings name it: "process 3 "Ship order"", "store S1
// "Orders"", "flow F2 "bill"".
std::string described(const project_object& o);

// Which way a flow runs for an object: into it, out of it, both, or neither.
struct flow_ends {
  bool into = false;
  bool out_of = false;
};
flow_ends ends_at(const project_object& flow, int object);
