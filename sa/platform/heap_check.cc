/*
 * Prints the outcome of sa_heap_check on the diagnostic error stream and exits with `code` only
 * for a bad start or a bad node.
 */
#include "sa/platform/heap_check.h"

#include <cstdio>
#include <cstdlib>

#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

void check_heap(int code) {
  FILE* err = diag_err();
  switch (sa_heap_check()) {
    case heap_status::ok:
      std::fputs("* Heap OK\n", err);
      return;
    case heap_status::empty:
      std::fputs("* Heap empty\n", err);
      return;
    case heap_status::bad_start:
      std::fputs("* Bad start of heap\n", err);
      std::exit(code);
    case heap_status::bad_node:
      std::fputs("* Bad node in heap\n", err);
      std::exit(code);
  }
  // This is reached only for a status value outside the enumerators, and the function then returns
  // without exiting.
  std::fputs("* Unknown status of heap\n", err);
}
