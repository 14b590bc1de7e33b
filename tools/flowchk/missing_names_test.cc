#include "tools/flowchk/missing_names.h"

#include <gtest/gtest.h>

#include "sa/platform/memory.h"
#include "sa/platform/streams.h"
#include "testing/captured_streams.h"

namespace {

TEST(MissingNames, NewestFirstAndDegradedWhenMemoryRunsOut) {
  captured_streams streams;
  record_missing("first");
  sa_fail_allocation(1);  // no node: the name is dropped
  record_missing("dropped");
  sa_fail_allocation(2);  // a node but no copy: "(null)"
  record_missing("uncopied");
  sa_fail_allocation(1);
  record_missing("dropped too");  // the notice only once
  record_missing("last");
  print_missing(diag_out());
  forget_missing();
  EXPECT_EQ(streams.out(),
            "*** OUT OF MEMORY:  Further output degraded\n"
            "\tlast\n\t(null)\n\tfirst\n");
}

}  // namespace
