#include "tools/flowadd/flowadd.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_form.h"
#include "sa/dictionary/name_writer.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "tools/flowadd/dictionary_appender.h"
#include "tools/shell/tool_shell.h"

namespace {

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
  tail.resize(
      static_cast<std::size_t>(std::snprintf(tail.data(), tail.size() + 1, format, file_name)));
  return tail;
}

// The four rules for each named object of a list. A name is looked up and
// written in the form the dictionary reader gives it, so that what is
// appended reads back as the same name and is found on the next run. False
// when a line could not be appended.
bool add_missing_names(dictionary_appender& appender, const dfd_object* list,
                       const step_messages& m, const char* file_name) {
  FILE* out = diag_out();
  bool informative = debug_level || shell.verbosity;
  for (const dfd_object* o = list; o; o = o->next) {
    const char* name = o->name;
    std::string form;
    switch (dictionary_standing(name, form)) {
      case name_standing::no_name:
        continue;
      case name_standing::composite:
        if (informative) std::fprintf(out, m.composite, name);
        continue;
      case name_standing::keyword:
        if (informative) std::fprintf(out, "* FYI: Skipping keyword name %s\n", name);
        continue;
      case name_standing::present:
        if (debug_level || shell.verbosity > 1) {
          std::fprintf(out, "* FYI: %s already in data dictionary\n", name);
        }
        continue;
      case name_standing::missing:
        break;
    }
    if (informative) std::fprintf(out, m.adding, name);
    // The entry keeps the name from being appended twice in this run; the
    // line is appended even when there is no memory for the entry.
    if (dict_entry* e = new_named_entry(form.c_str())) set_definition(e, {def_kind::tbd, nullptr});
    if (!appender.append_line(escaped_name(form.c_str()) + appended_entry_tail(file_name))) {
      return false;
    }
  }
  return true;
}

}  // namespace

int run_flowadd(int argc, const char* const* argv) {
  int first = parse_switches(argc, argv);
  set_name_compare(shell.ignore_case);
  report_file_size_limit_as_error();
  if (!load_dictionary(kDictionaryName)) {
    std::fputs("Fatal: Data dictionary phase failed.  Aborting\n", diag_err());
    return 1;
  }
  dictionary_appender appender;
  switch (appender.open(kDictionaryName)) {
    case dictionary_appender::opening::ok:
      break;
    case dictionary_appender::opening::cannot_open:
      std::fputs("Fatal: Cannot reopen data dictionary for appending.  Aborting\n", diag_err());
      return 2;
    case dictionary_appender::opening::text_after_end_mark:
      std::fprintf(diag_err(),
                   "%s has text after its end-of-file mark (Ctrl-Z); nothing appended\n",
                   kDictionaryName);
      return 2;
  }
  bool appended = true;
  for_each_diagram(argc, argv, first, [&](const char* file_name) {
    appended = add_missing_names(appender, flow_list, kFlowMessages, file_name) &&
               add_missing_names(appender, store_list, kStoreMessages, file_name);
    return appended;
  });
  if (!appended) {
    report_write_error(kDictionaryName, appender.error());
    return 2;
  }
  finish_run();
  // A diagram not read, or a dictionary only partly held, is no clean run.
  return shell.unreadable_diagrams > 0 || store_ran_out_of_memory() ? 1 : 0;
}
