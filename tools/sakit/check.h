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

// Everything a rule needs, and where its findings go.
class check_run {
 public:
  check_run(const project& p, name_meanings& meanings, const std::set<std::string>& disabled)
      : project_(p), meanings_(meanings), disabled_(disabled) {}

  const project& model() const { return project_; }
  name_meanings& meanings() { return meanings_; }
  bool enabled(const char* rule) const { return disabled_.count(rule) == 0; }

  // A finding of `rule` about object `object` (an index, or -1 for the whole
  // diagram, placed at `line`).
  void report(const char* rule, const project_diagram& d, int object, const std::string& message,
              int line = 1);

  std::vector<finding>& findings() { return findings_; }

 private:
  const project& project_;
  name_meanings& meanings_;
  const std::set<std::string>& disabled_;
  std::vector<finding> findings_;
};

// The rules, each over the whole project.
void check_balancing(check_run& run);
void check_structure(check_run& run);
void check_project_rules(check_run& run);

// All of them, the findings sorted by file and line.
std::vector<finding> check_project(const project& p, name_meanings& meanings,
                                   const std::set<std::string>& disabled);

// A name as the findings quote it.
inline std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Which way a flow runs for an object: into it, out of it, both, or neither.
struct flow_ends {
  bool into = false;
  bool out_of = false;
};
flow_ends ends_at(const project_object& flow, int object);
