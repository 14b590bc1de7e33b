#include "tools/brannox/brannox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <new>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/heap_check.h"
#include "sa/platform/output_file.h"
#include "sa/platform/replacing_file.h"
#include "sa/platform/streams.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/brannox/brannox_options.h"
#include "tools/brannox/pretty_sections.h"

namespace {

// True when `path` names the file already open as `open_file` (the same
// name, a link, or another path to it).
bool same_file(FILE* open_file, const char* path) {
  struct stat a, b;
  if (fstat(fileno(open_file), &a) != 0 || stat(path, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int run_brannox(int argc, const char* const* argv, FILE* answers) {
  FILE* err = diag_err();
  formatted_writer writer(nullptr);
  brannox_options o = parse_brannox_switches(argc, argv, writer);
  if (o.show_usage) {
    print_brannox_usage(o);
    return 0;
  }
  bool talk = o.debug != 0 || o.verbose != 0;
  set_name_compare(o.ignore_case);
  report_file_size_limit_as_error();

  FILE* in = open_input(o.input.c_str());
  if (in == nullptr) {
    std::fprintf(err, "Can't open data dictionary %s. Aborting\n", o.input.c_str());
    return 1;
  }
  if (talk) std::fprintf(err, "\n\n* Opened Data Dictionary %s *\n", o.input.c_str());

  // Opening the output truncates it, so it must never be the input itself.
  if (same_file(in, o.output.c_str())) {
    std::fprintf(err, "Output dictionary %s is the data dictionary %s itself. Aborting\n",
                 o.output.c_str(), o.input.c_str());
    std::fclose(in);
    return 2;
  }
  if (file_exists(o.output.c_str())) {
    std::fprintf(err, "Output dictionary %s already exists!  OK to overwrite? [n] ",
                 o.output.c_str());
    std::fflush(err);
    int answer = std::fgetc(answers);
    if (answer != 'y' && answer != 'Y') {
      std::fputs("No permission to overwrite output.  Aborting.\n", err);
      std::fclose(in);
      return 0;
    }
  }
  // Written beside the output and renamed over it at the end: a run stopped
  // part way leaves the old output whole, never a dictionary cut mid-entry.
  // The output's buffer outlives the file (declared first, gone last).
  // glibc takes no size from setvbuf without a buffer: it would write 4 KB
  // at a time (38,000 system calls for a million entries).
  constexpr std::size_t kOutputBuffer = 1 << 20;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kOutputBuffer]);
  replacing_file output;
  FILE* out = output.open(o.output);
  if (out == nullptr) {
    std::fprintf(err, "Can't open output dictionary %s. Aborting\n", o.output.c_str());
    std::fclose(in);
    return 2;
  }
  // Large blocks: the output of a large dictionary is as large as its input.
  if (buffer) std::setvbuf(out, buffer.get(), _IOFBF, kOutputBuffer);
  writer.set_output(out);
  if (talk) std::fprintf(err, "\n* Opened output dictionary %s *\n", o.output.c_str());

  if (o.debug) check_heap(1);
  int read_error;
  {
    text_reader reader(in);  // on the stack: reading takes no heap
    read_dictionary(reader);
    read_error = reader.read_error();
  }
  std::fclose(in);
  if (read_error != 0) {
    // Part of a dictionary must not pass for a pretty-printed whole: the
    // output, emptied when it was opened, goes.
    report_read_error(o.input.c_str(), read_error);
    output.abandon();
    return 1;
  }
  if (talk || dict_error_count > 0) {
    std::fprintf(out, "* Data dictionary had %d entries and %d errors *\n", dict_entry_count,
                 dict_error_count);
  }
  if (o.debug) check_heap(2);
  entry_order order = sort_for_sections();
  if (o.debug) check_heap(3);
  write_sections(writer, order);
  if (o.debug) check_heap(4);
  free_chains();
  if (o.debug) check_heap(5);
  // A full disk must not pass for a finished dictionary.
  if (!output.commit(o.output.c_str())) return 2;
  // What could be built was written, but it is not the whole dictionary.
  return store_ran_out_of_memory() ? 1 : 0;
}
