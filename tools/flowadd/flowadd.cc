#include "tools/flowadd/flowadd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_writer.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/streams.h"
#include "tools/flowadd/dictionary_appender.h"
#include "tools/shell/tool_shell.h"

namespace {

dictionary_appender appender;

struct step_messages {
  const char* composite;
  const char* adding;
};
const step_messages kFlowMessages = {"* FYI: Skipping composite flow %s\n",
                                     "* FYI: Adding flow %s to the data dictionary\n"};
const step_messages kStoreMessages = {"* FYI: Skipping composite store name %s\n",
                                      "* FYI: Adding store %s to the data dictionary\n"};

// What follows the name on an appended line.
std::string appended_entry_tail(const char* file_name) {
  const char* format = " = TBD.\t * DFD: %s *\n";
  std::string tail(std::strlen(format) + std::strlen(file_name), '\0');
  tail.resize(static_cast<std::size_t>(
      std::snprintf(tail.data(), tail.size() + 1, format, file_name)));
  return tail;
}

bool is_composite(const char* name) { return std::strpbrk(name, "{}[]|+()") != nullptr; }

// The four rules for each named object of a list.
void add_missing_names(const dfd_object* list, const step_messages& m, const char* file_name) {
  FILE* out = diag_out();
  bool informative = debug_level || shell.verbosity;
  for (const dfd_object* o = list; o; o = o->next) {
    const char* name = o->name;
    if (name[0] == '\0') continue;
    if (is_composite(name)) {
      if (informative) std::fprintf(out, m.composite, name);
      continue;
    }
    if (find_entry(name)) {
      if (debug_level || shell.verbosity > 1) {
        std::fprintf(out, "* FYI: %s already in data dictionary\n", name);
      }
      continue;
    }
    if (informative) std::fprintf(out, m.adding, name);
    // The entry keeps the name from being appended twice in this run; the
    // line is appended even when there is no memory for the entry.
    if (dict_entry* e = new_named_entry(name)) e->def = {def_kind::tbd, nullptr};
    appender.append_line(escaped_name(name) + appended_entry_tail(file_name));
  }
}

void add_names_of_diagram(const char* file_name) {
  add_missing_names(flow_list, kFlowMessages, file_name);
  add_missing_names(store_list, kStoreMessages, file_name);
}

}  // namespace

int run_flowadd(int argc, const char* const* argv) {
  int first = parse_switches(argc, argv);
  set_name_compare(shell.ignore_case);
  if (!load_dictionary(kDictionaryName)) {
    std::fputs("Fatal: Data dictionary phase failed.  Aborting\n", diag_err());
    return 1;
  }
  if (!appender.open(kDictionaryName)) {
    std::fputs("Fatal: Cannot reopen data dictionary for appending.  Aborting\n", diag_err());
    return 2;
  }
  for_each_diagram(argc, argv, first, add_names_of_diagram);
  finish_run();
  return 0;
}
