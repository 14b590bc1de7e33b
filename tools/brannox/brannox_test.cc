/*
 * Runs BRANNOX in-process against small dictionaries written into the fixture's directory. Each
 * test checks the exit status, the captured diagnostic text and the output file. The dictionary
 * store and reader hold state across calls, so they are reset before each test and between runs
 * within one test.
 */
#include "tools/brannox/brannox.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

class Brannox : public ::testing::Test {
 protected:
  void SetUp() override {
    dict_store_reset();
    dict_reader_reset();
  }
  void TearDown() override { dict_store_reset(); }

  // Runs BRANNOX with `args`, the overwrite answer coming from `answer`.
  int run(std::vector<const char*> args, const std::string& answer = "") {
    args.insert(args.begin(), "brannox");
    // The size includes the terminator, so a one-letter answer is followed by a NUL.
    FILE* answers = fmemopen(const_cast<char*>(answer.data()), answer.size() + 1, "r");
    // An empty answer reads from /dev/null instead, so fgetc returns EOF, and EOF counts as a
    // refusal.
    if (answer.empty()) {
      std::fclose(answers);
      answers = std::fopen("/dev/null", "r");
    }
    captured_streams streams;
    int status = run_brannox(static_cast<int>(args.size()), args.data(), answers);
    std::fclose(answers);
    err_ = streams.err();
    return status;
  }

  scoped_temp_cwd here_;
  std::string err_;
};

const char kUsage[] =
    "Usage: BRANNOX [-v[n]] [-i] [-o output-name]\n[-d[n]] [-I input-name]\n\n"
    "\tPretty prints %s to output-name (%s default)\n\t-v gives verbose messages\n"
    "\t-i ignores case in sorting values\n\t-o overrides the output-name\n"
    "DEBUG:\t-d gives debug information\nDEBUG:\t-i changes input dictionary name\n";

std::string usage(const char* in, const char* out) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, kUsage, in, out);
  return buf;
}

TEST_F(Brannox, NonSwitchArgumentShowsUsageWithTheNamesSoFar) {
  EXPECT_EQ(run({"data.dct"}), 0);
  EXPECT_EQ(err_, usage("data.dct", "pretty.dct"));
  EXPECT_EQ(run({"-Imine.dct", "-O", "out.dct", "extra"}), 0);
  EXPECT_EQ(err_, usage("mine.dct", "out.dct"));
  EXPECT_FALSE(fs::exists("pretty.dct"));
}

TEST_F(Brannox, SwitchWarnings) {
  // Lowercase "-o" is not a known switch. The trailing "-I" has no value, so the input stays
  // data.dct, which is missing, and the run ends with status 1.
  EXPECT_EQ(run({"-o", "-x", "-", "-I"}), 1);
  EXPECT_EQ(err_,
            "Illegal switch |-o| ignored.\nIllegal switch |-x| ignored.\n"
            "Illegal switch |-| ignored.\nIllegal: -i option requires a filename!\n"
            "Can't open data dictionary data.dct. Aborting\n");
  run({"-O"});
  // The warning is exactly 40 characters; the failure to open the missing input follows it.
  EXPECT_EQ(err_.substr(0, 40), "Illegal: -o option requires a filename!\n");
}

TEST_F(Brannox, WritesThePrettyDictionary) {
  write_file("data.dct", "a = b + c.\n");
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(err_, "");
  EXPECT_EQ(read_file("pretty.dct"),
            "\n***LVALUES***\n\na =     b + c.\n\n***TBDS***\n\n\n***PRIMITIVES***\n\n"
            "\n***UNDEFINED ITEMS***\n\n* b = UNDEFINED.\n* c = UNDEFINED.\n\n***ALIASES***\n\n");
}

TEST_F(Brannox, CountLineOnErrorsOrVerbose) {
  write_file("data.dct", "a = .\n");
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(err_, "syntax error about line 0: Expected Definition; Got .\n");
  EXPECT_EQ(read_file("pretty.dct")
                .rfind("* Data dictionary had 1 entries and 1 errors *\n\n***LVALUES", 0),
            0u);

  // Without this reset, entry a from the first run would still be in the store.
  dict_store_reset();
  dict_reader_reset();
  write_file("in.dct", "p = PRIMITIVE.\n");
  EXPECT_EQ(run({"-v", "-I", "in.dct", "-Oout.dct"}), 0);
  EXPECT_EQ(err_,
            "\n\n* Opened Data Dictionary in.dct *\n\n* Opened output dictionary out.dct *\n");
  EXPECT_EQ(
      read_file("out.dct").rfind("* Data dictionary had 1 entries and 0 errors *\n\n***LVALUES", 0),
      0u);
}

TEST_F(Brannox, AsksBeforeOverwriting) {
  write_file("data.dct", "p = PRIMITIVE.\n");
  write_file("pretty.dct", "keep me\n");
  const char question[] = "Output dictionary pretty.dct already exists!  OK to overwrite? [n] ";
  // Only the first character is read, so "Yes" passes on 'Y' and "x" is a refusal.
  for (const char* answer : {"", "n\n", "x"}) {
    EXPECT_EQ(run({}, answer), 0);
    EXPECT_EQ(err_, std::string(question) + "No permission to overwrite output.  Aborting.\n");
    EXPECT_EQ(read_file("pretty.dct"), "keep me\n");
  }
  EXPECT_EQ(run({}, "Yes"), 0);
  EXPECT_EQ(err_, question);
  EXPECT_NE(read_file("pretty.dct").find("p = PRIMITIVE."), std::string::npos);
}

TEST_F(Brannox, RefusesToWriteOverItsOwnInput) {
  write_file("data.dct", "p = PRIMITIVE.\n");
  fs::create_symlink("data.dct", "link.dct");
  // Device and inode are compared, so a relative path and a symlink are caught like the plain
  // name. Status 2 comes before the overwrite question is asked, even though "y" is supplied.
  for (const char* out : {"data.dct", "./data.dct", "link.dct"}) {
    EXPECT_EQ(run({"-O", out}, "y"), 2) << out;
    EXPECT_EQ(err_, "Output dictionary " + std::string(out) +
                        " is the data dictionary data.dct itself. Aborting\n");
    EXPECT_EQ(read_file("data.dct"), "p = PRIMITIVE.\n");
  }
}

TEST_F(Brannox, OpenFailuresGiveTheirStatus) {
  EXPECT_EQ(run({"-I", "missing.dct"}), 1);
  EXPECT_EQ(err_, "Can't open data dictionary missing.dct. Aborting\n");
  write_file("data.dct", "p = PRIMITIVE.\n");
  EXPECT_EQ(run({"-O", "no/such/dir/out.dct"}), 2);
  EXPECT_EQ(err_, "Can't open output dictionary no/such/dir/out.dct. Aborting\n");
}

TEST_F(Brannox, HeapChecksRunWithDebug) {
  write_file("data.dct", "p = PRIMITIVE.\n");
  EXPECT_EQ(run({"-d"}), 0);
  // Check 1 runs before reading and finds the heap empty; checks 2 to 5 follow the read, sort,
  // write and free steps.
  EXPECT_EQ(err_,
            "\n\n* Opened Data Dictionary data.dct *\n\n* Opened output dictionary pretty.dct *\n"
            "* Heap empty\n* Heap OK\n* Heap OK\n* Heap OK\n* Heap OK\n");
}

TEST_F(Brannox, CorruptHeapEndsTheRunWithTheCheckNumber) {
  write_file("data.dct", "p = PRIMITIVE.\n");
  auto corrupt_then_run = [] {
    auto* block = static_cast<unsigned char*>(sa_alloc(4));
    // The write lands just past the four requested bytes, so with -d the first heap check fails.
    // That check ends the process itself with status 1, which is why the test runs it as a death
    // test.
    block[4] ^= 0x55;  // overrun into the guard word
    const char* args[] = {"brannox", "-d"};
    std::exit(run_brannox(2, args, stdin));
  };
  EXPECT_EXIT(corrupt_then_run(), ::testing::ExitedWithCode(1), "\\* Bad start of heap");
}

}  // namespace
