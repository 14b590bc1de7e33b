// BRANNOX as a user runs it, on the example project and on CR LF files.
#include <gtest/gtest.h>

#include "testing/dictionary_support.h"
#include "testing/run_program.h"

namespace {

TEST(BrannoxProgram, PrettyPrintsTheExampleDictionaryExactly) {
  temp_dir dir;
  write_file(dir.file("data.dct"), read_file(source_dir() + "/examples/orders/data.dct"));
  program_run run = run_program("brannox", {}, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  std::string pretty = read_file(dir.file("pretty.dct"));
  EXPECT_EQ(pretty, read_file(source_dir() + "/tests/golden/orders_pretty.dct"));

  // The pretty dictionary reads back to the same dictionary.
  read_dictionary_text(read_file(dir.file("data.dct")));
  std::string original = canonical_dictionary();
  dictionary_read again = read_dictionary_text(pretty);
  EXPECT_EQ(again.messages, "");
  EXPECT_EQ(canonical_dictionary(), original);
}

TEST(BrannoxProgram, ReadsDosFilesAndAnswersTheQuestionFromStandardInput) {
  temp_dir dir;
  write_file(dir.file("data.dct"), "a = b + c.\r\nd = TBD.\r\n\x1a");
  write_file(dir.file("pretty.dct"), "old\n");
  program_run refused = run_program("brannox", {}, dir.path(), "n\n");
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.err,
            "Output dictionary pretty.dct already exists!  OK to overwrite? [n] "
            "No permission to overwrite output.  Aborting.\n");
  EXPECT_EQ(read_file(dir.file("pretty.dct")), "old\n");

  program_run allowed = run_program("brannox", {}, dir.path(), "y\n");
  EXPECT_EQ(allowed.status, 0);
  EXPECT_EQ(read_file(dir.file("pretty.dct")),
            "\n***LVALUES***\n\na =     b + c.\n\n***TBDS***\n\nd = TBD.\n\n***PRIMITIVES***\n\n"
            "\n***UNDEFINED ITEMS***\n\n* b = UNDEFINED.\n* c = UNDEFINED.\n\n***ALIASES***\n\n");
}

}  // namespace
