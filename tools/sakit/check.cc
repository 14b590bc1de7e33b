#include "tools/sakit/check.h"

void check_run::report(const char* rule, const project_diagram& d, int object,
                       const std::string& message, int line) {
  if (!enabled(rule)) return;
  finding f;
  f.rule = rule;
  f.level = find_rule(rule)->level;
  f.file = d.file;
  f.diagram = d.number;
  f.line = line;
  if (object >= 0) {
    const project_object& o = d.objects[static_cast<std::size_t>(object)];
    f.line = o.line;
    f.object = o.id();
    f.name = o.name;
  }
  f.message = message;
  findings_.push_back(std::move(f));
}

flow_ends ends_at(const project_object& flow, int object) {
  flow_ends e;
  if (flow.destination == object) e.into = true;
  if (flow.source == object) e.out_of = true;
  if (flow.bidirectional && (e.into || e.out_of)) e.into = e.out_of = true;
  return e;
}

std::vector<finding> check_project(const project& p, name_meanings& meanings,
                                   const std::set<std::string>& disabled) {
  check_run run(p, meanings, disabled);
  check_balancing(run);
  check_structure(run);
  check_project_rules(run);
  std::vector<finding> findings = std::move(run.findings());
  sort_findings(findings);
  return findings;
}
