// BRANNOX as a user runs it, on the example project and on CR LF files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

// Stopped after the overwrite was confirmed, while it writes: the old
// output is still there, whole, with its permissions, and no temporary file
// is left; a finished run replaces it keeping those permissions.
TEST(BrannoxProgram, AStoppedRunLeavesTheOldOutputWhole) {
  temp_dir dir;
  std::string dictionary;
  // Over 2 MB of output, so that the third write (after the question's) is
  // the output's second megabyte: the run stops in the middle of it.
  for (int i = 0; i < 100000; ++i) dictionary += "entry " + std::to_string(i) + " = a + b.\n";
  write_file(dir.file("data.dct"), dictionary);
  write_file(dir.file("pretty.dct"), "the old pretty dictionary\n");
  chmod(dir.file("pretty.dct").c_str(), 0640);
  for (const char* sig : {"SIGTERM", "SIGQUIT", "SIGINT"}) {
    program_run stopped =
        run_command("strace",
                    {"-f", "-o", "/dev/null", "-e",
                     std::string("inject=write:signal=") + sig + ":when=3", bin_dir() + "/brannox"},
                    dir.path(), "y\n", {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_NE(stopped.status, 0) << sig;
    EXPECT_EQ(read_file(dir.file("pretty.dct")), "the old pretty dictionary\n") << sig;
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
      (void)e;
      ++files;
    }
    EXPECT_EQ(files, 2u) << sig;  // data.dct and pretty.dct, nothing else
  }
  ASSERT_EQ(run_program("brannox", {}, dir.path(), "y\n").status, 0);
  EXPECT_NE(read_file(dir.file("pretty.dct")).find("entry 99999 =   a + b."), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(dir.file("pretty.dct").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
