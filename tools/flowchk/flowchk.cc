#include "tools/flowchk/flowchk.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "tools/flowchk/missing_names.h"
#include "tools/shell/tool_shell.h"

namespace {

// Names are looked up as FLOWADD looks them up (in the form the dictionary
// reader gives them), so the two tools always agree; a keyword can never be
// a dictionary name and is not reported missing.
void check_names(const dfd_object* list) {
  std::string form;
  for (const dfd_object* o = list; o; o = o->next) {
    if (dictionary_standing(o->name, form) == name_standing::missing) record_missing(o->name);
  }
}

bool check_diagram(const char*) {
  check_names(flow_list);
  check_names(store_list);
  return true;
}

void print_lists() {
  FILE* out = diag_out();
  std::fputs("The following values appear in DFDs, but not in the Data Dictionary\n\n", out);
  print_missing(out);
  std::fputs("\nThe following values appear in the Data Dictionary, but are undefined\n\n", out);
  entry_rewind();
  for (const dict_entry* e = entry_current(); e; e = entry_advance()) {
    if (e->def.kind == def_kind::none && e->alias == nullptr) std::fprintf(out, "\t%s\n", e->name);
  }
  std::fputs(
      "\nThe following values appear in the Data Dictionary, but are To Be Defined (TBD)\n\n", out);
  entry_rewind();
  for (const dict_entry* e = entry_current(); e; e = entry_advance()) {
    if (e->def.kind == def_kind::tbd) std::fprintf(out, "\t%s\n", e->name);
  }
}

}  // namespace

int run_flowchk(int argc, const char* const* argv) {
  int first = parse_switches(argc, argv);
  report_file_size_limit_as_error();
  set_name_compare(shell.ignore_case);
  if (!load_dictionary(kDictionaryName)) {
    std::fputs("Fatal: Data dictionary phase failed.  Aborting\n", diag_err());
    return 1;
  }
  for_each_diagram(argc, argv, first, check_diagram);
  print_lists();
  finish_run();
  // The report is the output: one that did not arrive is no success.
  if (!finish_output(diag_out(), "standard output", false)) return 2;
  // A diagram not read, or a dictionary only partly held, is no clean run.
  return shell.unreadable_diagrams > 0 || store_ran_out_of_memory() ? 1 : 0;
}
