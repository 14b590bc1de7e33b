// The object-list messages of FLOWADD and FLOWCHK, with their heap check
// after each list is released.
#include <cstdio>
#include <cstdlib>

#include "sa/diagram/dfdutils.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

namespace {

// Runs after a list is released. A heap that checks ok or empty passes. Any other status prints an
// assertion naming the list, flushes every output stream and aborts.
void check_heap_after(const char* list_name) {
  heap_status s = sa_heap_check();
  if (s == heap_status::ok || s == heap_status::empty) return;
  std::fprintf(diag_err(),
               "Assertion failed: heap consistent after releasing the %s list, module dfdutils\n",
               list_name);
  std::fflush(nullptr);
  std::abort();
}

// Four message texts come first: the null-list message, the duplicate message, the delist message
// and the out-of-memory message. Then come the flag and the heap check hook.
const dfd_tool_family kShellFamily = {
    "INTERNAL ERROR:  Enlist called with NULL list!\n",
    "INTERNAL ERROR: FILE DUPLICATE:  Attempt to re-enlist same object (%s %d) twice!  "
    "Ignoring item.\n",
    "INTERNAL ERROR: Attempt to delist object from wrong or invalid list\n",
    "Out of memory for new objects!\n",
    true,
    check_heap_after,
};

}  // namespace

// Returns this one static table, so every caller gets the same object.
const dfd_tool_family& dfd_family() { return kShellFamily; }
