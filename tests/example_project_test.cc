// The example project that ships with the kit reads cleanly: every diagram of
// "-1*" in order, with no problem flags and no messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sa/diagram/dfd_dump.h"
#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

TEST(ExampleProject, EveryDiagramReadsWithoutProblems) {
  fs::path old = fs::current_path();
  // The names that expand_dfd_number gives and fopen opens are relative, so the run moves into the
  // example project and goes back at the end.
  fs::current_path(source_dir() + "/examples/orders");
  char* list = expand_dfd_number("-1", true);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> files;
  // The list is walked entry by entry until an empty one; the names are copied out so that sa_free
  // can release the list before any parsing.
  for (const char* n = list_first(list); *n; n = list_next(n)) files.push_back(n);
  sa_free(list);
  EXPECT_EQ(files, (std::vector<std::string>{"-.DFD", "0.DFD", "01.DFD", "03.DFD", "031.DFD"}));
  for (const std::string& f : files) {
    captured_streams streams;
    FILE* in = std::fopen(f.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    text_reader reader(in);
    EXPECT_EQ(parse_dfd(reader), 0) << f;
    std::fclose(in);
    EXPECT_EQ(streams.err(), "") << f;
    EXPECT_NE(flow_list, nullptr) << f;
    EXPECT_NE(dfd_title[0], '\0') << f;
    // parse_dfd fills shared globals, so they are cleared after each file; otherwise the next
    // file's flow_list and title checks could pass on what an earlier file left.
    free_object_lists();
    dfd_title[0] = '\0';
  }
  fs::current_path(old);
}

}  // namespace
