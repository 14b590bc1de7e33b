#include "tools/sakit/findings.h"

#include <algorithm>

const std::vector<rule_info>& check_rules() {
  static const std::vector<rule_info> rules = {
      {"balance-missing-input", severity::error,
       "an input of a parent process, or a required part of it, that its child diagram does not "
       "take"},
      {"balance-missing-output", severity::error,
       "an output of a parent process, or a required part of it, that its child diagram does not "
       "make"},
      {"balance-extra-input", severity::error,
       "a flow into a child diagram that is no input of its parent process"},
      {"balance-extra-output", severity::error,
       "a flow out of a child diagram that is no output of its parent process"},
      {"balance-partial", severity::warning,
       "an optional part, an alternative, or a part of a store's records that the child diagram "
       "lacks"},
      {"balance-flow-kind", severity::error,
       "a flow of a parent process that arrives in the child diagram as the other kind (data "
       "or control)"},
      {"balance-undecided", severity::warning,
       "a balance left undecided: a definition reaches too many names or runs in a cycle"},
      {"black-hole", severity::error, "a process with inputs and no outputs"},
      {"miracle", severity::error, "a process with outputs and no inputs"},
      {"gray-hole", severity::warning, "a process output that shares no part with its inputs",
       true},
      {"external-external", severity::error, "a flow between two externals"},
      {"store-store", severity::error, "a flow between two stores"},
      {"external-store", severity::error, "a flow between an external and a store"},
      {"unconnected", severity::warning, "a process, external or store without flows"},
      {"boundary-unused", severity::warning, "a boundary point that no flow uses"},
      {"splitter-new-data", severity::error,
       "a branch of a splitter that carries data the incoming flow lacks"},
      {"unnamed-flow", severity::warning, "a flow without a name that touches no store"},
      {"context-process-count", severity::error, "a context diagram without exactly one process"},
      {"context-store", severity::error, "a store on the context diagram"},
      {"orphan-diagram", severity::error, "a diagram whose parent process does not exist"},
      {"reader-problem", severity::error,
       "duplicate or undefined objects, or a line the diagram reader skipped"},
      {"store-read-only", severity::warning, "a store that no diagram writes"},
      {"store-write-only", severity::warning, "a store that no diagram reads"},
      {"not-in-dictionary", severity::warning, "a flow or store name the dictionary lacks"},
      {"dictionary-syntax", severity::error, "a syntax error in the data dictionary"},
      {"dictionary-cycle", severity::error,
       "a definition that closes a cycle: a datum that contains itself"},
      {"minispec-missing", severity::warning,
       "a process without a child diagram that has no minispec (where the project keeps any)"},
      {"minispec-on-parent", severity::warning,
       "a process with a child diagram that also has a minispec"},
      {"minispec-orphan", severity::warning, "a minispec file of no process"},
      {"minispec-input-unused", severity::warning,
       "an input of a process that its minispec never mentions"},
      {"minispec-output-unmade", severity::warning,
       "an output of a process that its minispec never mentions"},
      {"minispec-foreign-data", severity::warning,
       "a minispec that names data its process has no flow for"},
      {"allow-unknown-rule", severity::error,
       "an allowance comment that names a rule sakit does not have"},
      {"allow-no-reason", severity::error,
       "an allowance comment without its reason after --: it allows nothing"},
      {"allow-unused", severity::warning,
       "an allowance that matches no finding: a stale one would hide the next real fault"},
      {"dictionary-undefined", severity::warning,
       "a name used in a definition of the dictionary but defined nowhere"},
  };
  return rules;
}

const rule_info* find_rule(const std::string& name) {
  for (const rule_info& r : check_rules()) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

finding_count count_findings(const std::vector<finding>& findings) {
  finding_count c;
  for (const finding& f : findings) {
    if (!f.allowed) ++(f.level == severity::error ? c.errors : c.warnings);
  }
  return c;
}

std::string count_text(const finding_count& c) {
  return std::to_string(c.errors) + (c.errors == 1 ? " error, " : " errors, ") +
         std::to_string(c.warnings) + (c.warnings == 1 ? " warning" : " warnings");
}

void sort_findings(std::vector<finding>& findings) {
  std::stable_sort(findings.begin(), findings.end(), [](const finding& a, const finding& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}
