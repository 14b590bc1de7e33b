// TOLVEX links the object lists with its own messages.
#include <gtest/gtest.h>

#include "sa/diagram/dfdutils.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"

namespace {

// The same misuses as the shared tests, under the TOLVEX family. Its messages have no "INTERNAL
// ERROR" prefix and name no kind or number. The second enlist of `a` is refused, delisting it from
// store_list is refused, and releasing the lists writes nothing.
TEST(TolvexObjectLists, UseTheRenderersMessages) {
  captured_streams streams;
  dfd_object* a = new_object(OBJ_PROCESS);
  enlist(&process_list, a);
  enlist(&process_list, a);
  enlist(nullptr, a);
  delist(&store_list, a);
  sa_fail_allocation(1);
  EXPECT_EQ(new_object(OBJ_PROCESS), nullptr);
  free_object_lists();
  EXPECT_EQ(streams.err(),
            "Attempt to re-enlist same object twice! Ignoring item.\n"
            "Enlist called with NULL list!\n"
            "Attempt to delist object from wrong or invalid list\n"
            "Out of memory in TOLVEX!\n");
}

}  // namespace
