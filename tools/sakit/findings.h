// What `sakit check` finds: each finding names its rule, its severity and the
// place of the object it is about.
#pragma once

#include <string>
#include <vector>

enum class severity { error, warning };

struct finding {
  std::string rule;
  severity level = severity::error;
  std::string file;     // the diagram file, as on disk
  int line = 1;         // the line of the object in that file
  std::string diagram;  // the diagram number as the tools write it
  std::string object;   // as the file names it: "F8", "P3"; empty for a whole diagram
  std::string name;     // the flow, store or process name, if any
  std::string message;
  int column = 0;        // in a model text, the statement's column
  bool allowed = false;  // by an allowance in the source (not counted, not shown as text)
  std::string reason;    // the allowance's reason (JSON: "justification", as SARIF names it)
};

// A rule of the check: its name (part of the interface: --disable, the
// output formats), its severity and what it says, briefly.
// Every rule of the check, each named once: its text name is in the table
// (check_rules), which lists them in this order.
enum class rule_id {
  balance_missing_input,
  balance_missing_output,
  balance_extra_input,
  balance_extra_output,
  balance_partial,
  balance_flow_kind,
  balance_undecided,
  black_hole,
  miracle,
  gray_hole,
  external_external,
  store_store,
  external_store,
  unconnected,
  boundary_unused,
  splitter_new_data,
  unnamed_flow,
  context_process_count,
  context_store,
  orphan_diagram,
  reader_problem,
  store_read_only,
  store_write_only,
  not_in_dictionary,
  dictionary_syntax,
  dictionary_cycle,
  minispec_missing,
  minispec_on_parent,
  minispec_orphan,
  minispec_input_unused,
  minispec_output_unmade,
  minispec_foreign_data,
  allow_unknown_rule,
  allow_no_reason,
  allow_unused,
  dictionary_undefined,
  count  // not a rule: how many there are
};

struct rule_info {
  rule_id id;
  const char* name;
  severity level;
  const char* summary;
  bool off_by_default = false;  // checked only with --enable
};

// Every rule, in the order the documentation lists them.
const std::vector<rule_info>& check_rules();
// The rule of a name, or none.
const rule_info* find_rule(const std::string& name);
// The rule of an id.
const rule_info& rule_of(rule_id id);

// How many findings are errors and how many warnings.
struct finding_count {
  int errors = 0;
  int warnings = 0;
};
finding_count count_findings(const std::vector<finding>& findings);
// "3 errors, 1 warning".
std::string count_text(const finding_count& c);

// Sorted by file and line; findings on one line keep the order they were
// made in.
void sort_findings(std::vector<finding>& findings);
