/*
 * Holds the rule table of the check and the small helpers the output code uses. `check_rules`
 * builds the table once and keeps it for the program's life, listed in `rule_id` order. That order
 * lets `rule_of` index by the enum's value, while `find_rule` scans by the text name.
 * `count_findings` leaves allowed findings out of both totals, and `count_text` turns the totals
 * into the summary line. `sort_findings` orders by file and then line, keeping ties in the order
 * they were made.
 */
#include "tools/sakit/findings.h"

#include <algorithm>
#include <cassert>

// A function-local static, built on the first call. Entries must stay in exactly the order of
// `rule_id`, because `rule_of` finds an entry by position. Only gray-hole passes the fifth field,
// so it alone is off by default. Every other rule takes the default of false.
const std::vector<rule_info>& check_rules() {
  static const std::vector<rule_info> rules = {
      {rule_id::balance_missing_input, "balance-missing-input", severity::error,
       "an input of a parent process, or a required part of it, that its child diagram does not "
       "take"},
      {rule_id::balance_missing_output, "balance-missing-output", severity::error,
       "an output of a parent process, or a required part of it, that its child diagram does not "
       "make"},
      {rule_id::balance_extra_input, "balance-extra-input", severity::error,
       "a flow into a child diagram that is no input of its parent process"},
      {rule_id::balance_extra_output, "balance-extra-output", severity::error,
       "a flow out of a child diagram that is no output of its parent process"},
      {rule_id::balance_partial, "balance-partial", severity::warning,
       "an optional part, an alternative, or a part of a store's records that the child diagram "
       "lacks"},
      {rule_id::balance_flow_kind, "balance-flow-kind", severity::error,
       "a flow of a parent process that arrives in the child diagram as the other kind (data "
       "or control)"},
      {rule_id::balance_undecided, "balance-undecided", severity::warning,
       "a balance left undecided: a definition reaches too many names or runs in a cycle"},
      {rule_id::black_hole, "black-hole", severity::error, "a process with inputs and no outputs"},
      {rule_id::miracle, "miracle", severity::error, "a process with outputs and no inputs"},
      {rule_id::gray_hole, "gray-hole", severity::warning,
       "a process output that shares no part with its inputs", true},
      {rule_id::external_external, "external-external", severity::error,
       "a flow between two externals"},
      {rule_id::store_store, "store-store", severity::error, "a flow between two stores"},
      {rule_id::external_store, "external-store", severity::error,
       "a flow between an external and a store"},
      {rule_id::unconnected, "unconnected", severity::warning,
       "a process, external or store without flows"},
      {rule_id::boundary_unused, "boundary-unused", severity::warning,
       "a boundary point that no flow uses"},
      {rule_id::splitter_new_data, "splitter-new-data", severity::error,
       "a branch of a splitter that carries data the incoming flow lacks"},
      {rule_id::unnamed_flow, "unnamed-flow", severity::warning,
       "a flow without a name that touches no store"},
      {rule_id::context_process_count, "context-process-count", severity::error,
       "a context diagram without exactly one process"},
      {rule_id::context_store, "context-store", severity::error, "a store on the context diagram"},
      {rule_id::orphan_diagram, "orphan-diagram", severity::error,
       "a diagram whose parent process does not exist"},
      {rule_id::reader_problem, "reader-problem", severity::error,
       "duplicate or undefined objects, or a line the diagram reader skipped"},
      {rule_id::store_read_only, "store-read-only", severity::warning,
       "a store that no diagram writes"},
      {rule_id::store_write_only, "store-write-only", severity::warning,
       "a store that no diagram reads"},
      {rule_id::not_in_dictionary, "not-in-dictionary", severity::warning,
       "a flow or store name the dictionary lacks"},
      {rule_id::dictionary_syntax, "dictionary-syntax", severity::error,
       "a syntax error in the data dictionary"},
      {rule_id::dictionary_cycle, "dictionary-cycle", severity::error,
       "a definition that closes a cycle: a datum that contains itself"},
      {rule_id::minispec_missing, "minispec-missing", severity::warning,
       "a process without a child diagram that has no minispec (where the project keeps any)"},
      {rule_id::minispec_on_parent, "minispec-on-parent", severity::warning,
       "a process with a child diagram that also has a minispec"},
      {rule_id::minispec_orphan, "minispec-orphan", severity::warning,
       "a minispec file of no process"},
      {rule_id::minispec_input_unused, "minispec-input-unused", severity::warning,
       "an input of a process that its minispec never mentions"},
      {rule_id::minispec_output_unmade, "minispec-output-unmade", severity::warning,
       "an output of a process that its minispec never mentions"},
      {rule_id::minispec_foreign_data, "minispec-foreign-data", severity::warning,
       "a minispec that names data its process has no flow for"},
      {rule_id::allow_unknown_rule, "allow-unknown-rule", severity::error,
       "an allowance comment that names a rule sakit does not have"},
      {rule_id::allow_no_reason, "allow-no-reason", severity::error,
       "an allowance comment without its reason after --: it allows nothing"},
      {rule_id::allow_unused, "allow-unused", severity::warning,
       "an allowance that matches no finding: a stale one would hide the next real fault"},
      {rule_id::dictionary_undefined, "dictionary-undefined", severity::warning,
       "a name used in a definition of the dictionary but defined nowhere"},
  };
  return rules;
}

const rule_info& rule_of(rule_id id) {
  // The enum's value is the index: `rule_id::miracle` is value 8, and entry 8 is "miracle". The id
  // must be a real rule; `rule_id::count` is no rule and has no entry. The assert catches a table
  // whose order drifted from the enum, in builds that keep asserts.
  const rule_info& r = check_rules()[static_cast<std::size_t>(id)];
  // The table lists the rules in the order of their ids.
  assert(r.id == id);
  return r;
}

// A linear scan with an exact, case-sensitive match on the text name. Names are unique, so the
// first match is the only one. An unknown name, such as a misspelled rule in an option or an
// allowance, gives nullptr, and the caller must test for it.
const rule_info* find_rule(const std::string& name) {
  for (const rule_info& r : check_rules()) {
    if (name == r.name) return &r;
  }
  return nullptr;
}

finding_count count_findings(const std::vector<finding>& findings) {
  // Allowed findings are counted in neither total. For example, two errors and one allowed warning
  // give 2 errors and 0 warnings.
  finding_count c;
  for (const finding& f : findings) {
    // The conditional yields a reference to one of the two counters, and that counter is the one
    // incremented.
    if (!f.allowed) ++(f.level == severity::error ? c.errors : c.warnings);
  }
  return c;
}

std::string count_text(const finding_count& c) {
  // The singular is used only for exactly 1, so empty counts read "0 errors, 0 warnings".
  return std::to_string(c.errors) + (c.errors == 1 ? " error, " : " errors, ") +
         std::to_string(c.warnings) + (c.warnings == 1 ? " warning" : " warnings");
}

void sort_findings(std::vector<finding>& findings) {
  // `stable_sort`, not `sort`, so findings on one file and line keep the order the check made them
  // in. Columns are not compared.
  std::stable_sort(findings.begin(), findings.end(), [](const finding& a, const finding& b) {
    // File names compare as byte strings, so "10.DFD" sorts before "2.DFD".
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
}
