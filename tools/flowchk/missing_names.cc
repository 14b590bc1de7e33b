#include "tools/flowchk/missing_names.h"

#include <cstring>

#include "sa/platform/arena.h"
#include "sa/platform/output_file.h"
#include "sa/platform/streams.h"

namespace {

struct missing_name {
  missing_name* next;
  char* name;  // none when the copy failed
};

// The names live to the end of the run: bulk storage keeps them out of the
// heap check's walk, which runs after every diagram.
arena storage;
missing_name* missing = nullptr;
bool out_of_memory_reported = false;

void report_out_of_memory() {
  if (out_of_memory_reported) return;
  std::fputs("*** OUT OF MEMORY:  Further output degraded\n", diag_out());
  flush_output(diag_out());
  out_of_memory_reported = true;
}

}  // namespace

void record_missing(const char* name) {
  auto* node = static_cast<missing_name*>(storage.allocate(sizeof(missing_name)));
  if (node == nullptr) {
    report_out_of_memory();
    return;
  }
  std::size_t size = std::strlen(name) + 1;
  node->name = static_cast<char*>(storage.allocate(size));
  if (node->name)
    std::memcpy(node->name, name, size);
  else
    report_out_of_memory();
  node->next = missing;
  missing = node;
}

void print_missing(FILE* out) {
  for (const missing_name* m = missing; m; m = m->next) {
    std::fprintf(out, "\t%s\n", m->name ? m->name : "(null)");
  }
}

void forget_missing() {
  missing = nullptr;
  storage.release();
  out_of_memory_reported = false;
}
