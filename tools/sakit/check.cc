/*
 * Runs the checks of sakit check over a project and gathers their findings. check_project creates
 * one check_run, runs the rule groups in turn and sorts what they reported; rules report through
 * report, report_in or report_file, each of which drops findings of disabled rules. report marks a
 * finding allowed when an allowance on its diagram names its rule and object and gives a reason,
 * and remembers that allowance, so check_allowances, run last, can tell which matched nothing.
 */
#include "tools/sakit/check.h"

// A rule in the disabled set is off even when also enabled; a rule that is off by default runs
// only when named in the enabled set.
bool check_run::enabled(rule_id rule) const {
  const rule_info& info = rule_of(rule);
  if (rules_.disabled.count(info.name)) return false;
  return !info.off_by_default || rules_.enabled.count(info.name);
}

void check_run::report(rule_id rule, const project_diagram& d, int object,
                       const std::string& message, int line) {
  if (!enabled(rule)) return;
  finding f;
  f.rule = rule_of(rule).name;
  f.level = rule_of(rule).level;
  f.file = d.file;
  f.diagram = d.number;
  f.line = line;
  // A finding on an object takes the object's line and column, replacing the line argument.
  if (object >= 0) {
    const project_object& o = d.objects[static_cast<std::size_t>(object)];
    f.line = o.line;
    f.column = o.column;
    f.object = o.id();
    f.name = o.name;
  }
  f.message = message;
  for (const allowance& a : d.allowances) {
    // Without its reason an allowance allows nothing: the next reader
    // could not tell why the finding is fine.
    if (a.rule == f.rule && !f.object.empty() && a.object == f.object && !a.reason.empty()) {
      f.allowed = true;
      f.reason = a.reason;
      // Each matching allowance is recorded as used, and with several the last one's reason stays;
      // an allowed finding is still kept, only flagged.
      used_.insert(&a);
    }
  }
  findings_.push_back(std::move(f));
}

void check_run::report_in(rule_id rule, const project_diagram& d, int object,
                          const std::string& file, int line, const std::string& message,
                          int column) {
  std::size_t before = findings_.size();
  report(rule, d, object, message);
  // Equal sizes mean report dropped the finding for a disabled rule, so there is nothing to move;
  // otherwise the new finding is pointed at the given file, line and column.
  if (findings_.size() == before) return;
  findings_.back().file = file;
  findings_.back().line = line;
  findings_.back().column = column;
}

// Findings on a file rather than a diagram object: no allowance is looked up, so none of them can
// be marked allowed.
void check_run::report_file(rule_id rule, const std::string& file, int line,
                            const std::string& message, const std::string& name) {
  if (!enabled(rule)) return;
  finding f;
  f.rule = rule_of(rule).name;
  f.level = rule_of(rule).level;
  f.file = file;
  f.line = line;
  f.message = message;
  f.name = name;
  findings_.push_back(std::move(f));
}

bool check_run::dropped_by_syntax_error(const std::string& name) {
  // The set of entries dropped from the dictionary is built on the first call and reused by every
  // later one.
  if (!dropped_known_) {
    for (const auto& d : project_.dictionary.dropped) dropped_.insert(d.entry);
    dropped_known_ = true;
  }
  // With nothing dropped, the name is not looked up at all.
  if (dropped_.empty()) return false;
  const dict_entry* e = meanings_.entry(name);
  return e != nullptr && dropped_.count(e) > 0;
}

flow_ends ends_at(const project_object& flow, int object) {
  flow_ends e;
  if (flow.destination == object) e.into = true;
  if (flow.source == object) e.out_of = true;
  // A bidirectional flow that touches the object counts both ways: a flow from 3 to 5 gives
  // ends_at(flow, 5) with into and out_of both true.
  if (flow.bidirectional && (e.into || e.out_of)) e.into = e.out_of = true;
  return e;
}

namespace {

// A misspelt rule, a missing reason or an allowance that no longer matches
// would each let the next real fault pass in silence. Run after the rules.
void check_allowances(check_run& run, const project& p) {
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only) continue;
    // Each allowance gets at most one finding, in this order; an unused one is reported only when
    // its rule is enabled, since a disabled rule reports nothing it could match.
    for (const allowance& a : d.allowances) {
      const rule_info* allowed = find_rule(a.rule);
      if (allowed == nullptr) {
        run.report_file(rule_id::allow_unknown_rule, d.file, a.line,
                        "the allowance names '" + a.rule +
                            "', which is no rule of sakit check: it allows nothing");
      } else if (a.reason.empty()) {
        run.report_file(rule_id::allow_no_reason, d.file, a.line,
                        "the allowance of " + a.rule + " for " + a.object +
                            " gives no reason after --: it allows nothing");
      } else if (!run.used(a) && run.enabled(allowed->id)) {
        run.report_file(rule_id::allow_unused, d.file, a.line,
                        "the allowance of " + a.rule + " for " + a.object +
                            " matches no finding: remove it, or it hides the next real one");
      }
    }
  }
}

}  // namespace

std::vector<finding> check_project(const project& p, name_meanings& meanings,
                                   const rule_selection& rules) {
  check_run run(p, meanings, rules);
  check_balancing(run);
  check_structure(run);
  check_project_rules(run);
  check_dictionary(run);
  check_minispecs(run);
  // Must follow every rule group: it reads which allowances report marked as used.
  check_allowances(run, p);
  std::vector<finding> findings = std::move(run.findings());
  sort_findings(findings);
  return findings;
}

// A process is named by its number, every other object by its id.
std::string described(const project_object& o) {
  switch (o.letter) {
    case 'P':
      return "process " + std::to_string(o.number) + " " + quoted(o.name);
    case 'E':
      return "external " + o.id() + " " + quoted(o.name);
    case 'S':
      return "store " + o.id() + " " + quoted(o.name);
    default:
      return "flow " + o.id() + (o.name.empty() ? "" : " " + quoted(o.name));
  }
}
