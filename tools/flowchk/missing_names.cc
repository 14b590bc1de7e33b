#include "tools/flowchk/missing_names.h"

#include <cstring>

#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

namespace {

struct missing_name {
  missing_name* next;
  char* name;  // none when the copy failed
};

missing_name* missing = nullptr;
bool out_of_memory_reported = false;

void report_out_of_memory() {
  if (out_of_memory_reported) return;
  std::fputs("*** OUT OF MEMORY:  Further output degraded\n", diag_out());
  std::fflush(diag_out());
  out_of_memory_reported = true;
}

}  // namespace

void record_missing(const char* name) {
  auto* node = static_cast<missing_name*>(sa_alloc(sizeof(missing_name)));
  if (node == nullptr) {
    report_out_of_memory();
    return;
  }
  std::size_t size = std::strlen(name) + 1;
  node->name = static_cast<char*>(sa_alloc(size));
  if (node->name) std::memcpy(node->name, name, size);
  else report_out_of_memory();
  node->next = missing;
  missing = node;
}

void print_missing(FILE* out) {
  for (const missing_name* m = missing; m; m = m->next) {
    std::fprintf(out, "\t%s\n", m->name ? m->name : "(null)");
  }
}

void forget_missing() {
  while (missing) {
    missing_name* next = missing->next;
    sa_free(missing->name);
    sa_free(missing);
    missing = next;
  }
  out_of_memory_reported = false;
}
