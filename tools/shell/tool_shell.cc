/*
 * Carries a command-line tool through its run. parse_switches sets the shared `shell` settings and
 * the debug level, and load_dictionary fills the store. for_each_diagram expands each diagram
 * argument into file names, then reads, hands over and releases one diagram at a time. finish_run
 * releases the store at the end. A diagram in memory lives in the reader's object lists and title,
 * and release_diagram empties them between files, so only one diagram is held at once.
 */
#include "tools/shell/tool_shell.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/heap_check.h"
#include "sa/platform/memory.h"
#include "sa/platform/memory_figures.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"
#include "sa/text/decimal16.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"

// There is one global instance; shell_reset restores it so that a second run in the same process
// starts from the same values.
shell_settings shell;

void shell_reset() {
  shell = shell_settings{};
  debug_level_reset();
}

int parse_switches(int argc, const char* const* argv) {
  int i = 1;
  // Switches stop at the first argument not starting with '-'. A letter alone sets its level to 1,
  // and a letter followed by digits sets that number, so "-v3" gives verbosity 3.
  for (; i < argc && argv[i][0] == '-'; ++i) {
    const char* arg = argv[i];
    switch (arg[1]) {
      case 'd':
      case 'D':
        debug_level = arg[2] ? switch_number(arg + 2) : 1;
        break;
      case 'v':
      case 'V':
        shell.verbosity = arg[2] ? switch_number(arg + 2) : 1;
        break;
      case 'i':
      case 'I':
        shell.ignore_case = true;
        break;
      case '1':
        return i;  // the context diagram's number: the first diagram argument
      default:
        // An unknown switch is reported and skipped, and parsing goes on with the next argument.
        std::fprintf(diag_out(), "Illegal switch |%s| ignored\n", arg);
        flush_output(diag_out());
        break;
    }
  }
  return i;
}

bool load_dictionary(const char* name) {
  FILE* in = open_input(name);
  if (in == nullptr) {
    std::fprintf(diag_err(), "Can't open Data Dictionary %s.\n", name);
    return false;
  }
  FILE* out = diag_out();
  if (shell.verbosity || debug_level)
    std::fprintf(out, "\n\n* Opened Data Dictionary %s *\n", name);
  if (debug_level) {
    std::fprintf(out, "* MEMORY: BEFORE: %u bytes available\n", memory_available());
    check_heap(1);
  }
  int read_error;
  {
    // The reader is scoped so that it is gone before the fclose below, and read_error is copied
    // out while the reader still exists.
    text_reader reader(in);  // on the stack: reading takes no heap
    read_dictionary(reader);
    read_error = reader.read_error();
  }
  std::fclose(in);
  if (read_error != 0) {
    report_read_error(name, read_error);
    return false;
  }
  std::fprintf(out, "* File %s had %d entries and %d errors\n", name, dict_entry_count,
               dict_error_count);
  if (debug_level) {
    std::fprintf(out, "* MEMORY: AFTER : %u bytes available\n", memory_available());
    check_heap(2);
  }
  return true;
}

char* expand_argument(const char* argument) { return expand_diagram_argument(argument); }

bool read_diagram_file(const char* name) {
  // The counter rises before the file is opened, so files that fail to open still take a number.
  std::fprintf(diag_err(), "\nParsing DFD %d: %s\n", ++shell.diagram_counter, name);
  FILE* in = open_input(name);
  if (in == nullptr) {
    std::fprintf(diag_out(), "Error opening %s! Skipping...\n\n", name);
    ++shell.unreadable_diagrams;
    return false;
  }
  int read_error;
  read_dfd_file(in, read_error);
  if (debug_level) std::fprintf(diag_out(), "Memory available: %u\n", memory_available());
  std::fclose(in);
  if (debug_level) std::fprintf(diag_out(), "Memory available: %u\n", memory_available());
  if (read_error != 0) {
    report_read_error(name, read_error);
    ++shell.unreadable_diagrams;
    return false;
  }
  return true;
}

void release_diagram() {
  free_object_lists();
  std::memset(dfd_title, 0, kDfdNameSize - 1);
}

void finish_run() {
  free_chains();
  if (debug_level) {
    check_heap(4);
    std::fprintf(diag_out(), "* MEMORY: AFTER FREE_CHAINS: %u bytes available\n",
                 memory_available());
  }
}

void for_each_diagram(int argc, const char* const* argv, int first,
                      const std::function<bool(const char* file_name)>& each) {
  // With no diagram arguments after the switches, the walk uses this single default argument
  // instead.
  const char* const default_arguments[] = {kDefaultArgument};
  const char* const* arguments = argv + first;
  int count = argc - first;
  if (count <= 0) {
    arguments = default_arguments;
    count = 1;
  }
  for (int a = 0; a < count; ++a) {
    char* list = expand_argument(arguments[a]);
    // An argument that expands to no file names is skipped after its list is released.
    if (list == nullptr || list[0] == '\0') {
      sa_free(list);
      continue;
    }
    bool go_on = true;
    for (const char* name = list_first(list); go_on && *name; name = list_next(name)) {
      // The diagram is released after every name, read or not, so a read that fails part way
      // leaves nothing behind for the next file or for `each`.
      if (read_diagram_file(name)) go_on = each(name);
      release_diagram();
    }
    sa_free(list);
    // A false from `each` also ends the walk over the remaining arguments, after this list is
    // released.
    if (!go_on) return;
  }
}
