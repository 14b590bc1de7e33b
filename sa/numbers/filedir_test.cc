#include "sa/numbers/filedir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sa/numbers/sautil.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh directory holding the given files.
class DiagramFiles : public ::testing::Test {
 protected:
  static void touch(std::initializer_list<const char*> names) {
    for (const char* n : names) std::ofstream(n) << "T,x\n";
  }
  // The names of a list, and the list released.
  static std::vector<std::string> names(char* list) {
    std::vector<std::string> out;
    if (list == nullptr) return {"<none>"};
    for (const char* n = list_first(list); *n; n = list_next(n)) out.push_back(n);
    sa_free(list);
    return out;
  }
  using names_t = std::vector<std::string>;
  scoped_temp_cwd here_;
};

TEST_F(DiagramFiles, DiagramComesBeforeItsChildrenInByteOrder) {
  touch({"0A.DFD", "02.DFD", "011.DFD", "01.DFD", "0.DFD", "1.DFD", "notes.txt"});
  // Byte order puts the diagram's own file first, because "." is below every digit and letter.
  // 1.DFD and notes.txt do not start with the base "0".
  EXPECT_EQ(names(expand_dfd_number("0", true)),
            (names_t{"0.DFD", "01.DFD", "011.DFD", "02.DFD", "0A.DFD"}));
  EXPECT_EQ(names(expand_dfd_number("0", false)), (names_t{"0.DFD"}));
  // 0.1 has the base name "01", so the result is its own file and 011.DFD, the file of 0.1.1.
  EXPECT_EQ(names(expand_dfd_number("0.1", true)), (names_t{"01.DFD", "011.DFD"}));
}

TEST_F(DiagramFiles, LevelCharactersBelowTheDotSortFirst) {
  touch({"0.DFD", "0!.DFD", "0'.DFD"});
  // "!" and "'" sort below ".", so these children come before the diagram itself.
  EXPECT_EQ(names(expand_dfd_number("0", true)), (names_t{"0!.DFD", "0'.DFD", "0.DFD"}));
}

TEST_F(DiagramFiles, ContextDiagramGoesInFront) {
  touch({"-.DFD", "0.DFD", "01.DFD"});
  EXPECT_EQ(names(expand_dfd_number("-1", true)), (names_t{"-.DFD", "0.DFD", "01.DFD"}));
  EXPECT_EQ(names(expand_dfd_number("-1", false)), (names_t{"-.DFD"}));
  fs::remove("-.DFD");
  // Without its file, the context diagram still expands to the diagrams below it, but on its own
  // it gives nothing.
  EXPECT_EQ(names(expand_dfd_number("-1", true)), (names_t{"0.DFD", "01.DFD"}));
  EXPECT_EQ(names(expand_dfd_number("-1", false)), (names_t{"<none>"}));
  fs::remove("0.DFD");
  fs::remove("01.DFD");
  touch({"-.DFD"});
  EXPECT_EQ(names(expand_dfd_number("-1", true)), (names_t{"-.DFD"}));
}

TEST_F(DiagramFiles, MatchesIgnoringCaseAndKeepsTheNamesOnDisk) {
  touch({"0.dfd", "03c.Dfd", "-.dfd"});
  EXPECT_EQ(names(expand_dfd_number("-1", true)), (names_t{"-.dfd", "0.dfd", "03c.Dfd"}));
}

TEST_F(DiagramFiles, OnlyOrdinaryVisibleFilesAreListed) {
  touch({"0.DFD", ".01.DFD"});
  fs::create_directory("0X.DFD");
  fs::create_symlink("0.DFD", "02.DFD");
  fs::create_symlink("nowhere", "03.DFD");
  // The hidden file, the directory and the dangling link are left out; the link to 0.DFD is kept.
  EXPECT_EQ(names(expand_dfd_number("0", true)), (names_t{"0.DFD", "02.DFD"}));
}

TEST_F(DiagramFiles, InvalidNumbersGiveNoResultSilently) {
  touch({"0.DFD"});
  captured_streams streams;
  // 0.51 has a level above 50 and x is no number; neither writes to standard error.
  EXPECT_EQ(names(expand_dfd_number("0.51", true)), (names_t{"<none>"}));
  EXPECT_EQ(names(expand_dfd_number("x", false)), (names_t{"<none>"}));
  EXPECT_EQ(streams.err(), "");
}

TEST_F(DiagramFiles, ManyFilesGrowTheIndex) {
  names_t expected;
  // 45 names overflow two steps of 20 index slots, so the index grows twice; each base is 0
  // followed by one level character.
  for (int i = 0; i < 45; ++i) {
    std::string name =
        "0" + std::string(1, static_cast<char>(level_char(static_cast<std::int16_t>(i)))) + ".DFD";
    touch({name.c_str()});
    expected.push_back(name);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names(find_files("0?.DFD")), expected);
}

TEST_F(DiagramFiles, Minispecs) {
  touch({"01.MS3", "011.MS1", "0.MS2", "01.DFD"});
  // Without descendants only the diagram's own minispecs are listed; 011.MS1 belongs to 0.1.1, and
  // the context diagram has none of its own.
  EXPECT_EQ(names(expand_minispecs("0.1", false)), (names_t{"01.MS3"}));
  EXPECT_EQ(names(expand_minispecs("0.1", true)), (names_t{"01.MS3", "011.MS1"}));
  EXPECT_EQ(names(expand_minispecs("-1", true)), (names_t{"0.MS2", "01.MS3", "011.MS1"}));
  EXPECT_EQ(names(expand_minispecs("-1", false)), (names_t{"<none>"}));
  // The name is the base "01", then ".MS", then the process's level character. Process 4 has no
  // file, the context diagram takes no minispecs, and 51 has no level character.
  EXPECT_STREQ(minispec_file_name("0.1", 3), "01.MS3");
  EXPECT_EQ(minispec_file_name("0.1", 4), nullptr);
  EXPECT_EQ(minispec_file_name("-1", 3), nullptr);
  EXPECT_EQ(minispec_file_name("0.1", 51), nullptr);
}

TEST_F(DiagramFiles, OutOfMemoryKeepsTheNamesSoFar) {
  touch({"0.DFD", "01.DFD", "02.DFD"});
  captured_streams streams;
  // Allocations: the index, then one copy per name; the third copy fails.
  sa_fail_allocation(4);
  names_t kept = names(find_files("0*.DFD"));
  sa_fail_allocation(0);
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(streams.err(), "Out of memory in filedir!\n");
  // Here the index itself fails, so no name is kept and the result is null.
  sa_fail_allocation(1);
  EXPECT_EQ(names(find_files("0*.DFD")), (names_t{"<none>"}));
  sa_fail_allocation(0);
}

TEST(DosWildcards, FollowTheEightThreeRules) {
  // clang-format off
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"0*.DFD", "0.DFD", true},     {"0*.DFD", "0ABCDEFG.DFD", true},
      {"0*.DFD", "1.DFD", false},    {"0*.DFD", "0.DF", false},
      {"0*.DFD", "0ABCDEFGH.DFD", false},  // not an 8.3 name
      {"0.DFD", "0.dfd", true},      {"0*.MS?", "01.MS3", true},
      {"0*.MS?", "01.MS", true},     {"0*.MS?", "01.MS34", false},
      {"-.DFD", "-.DFD", true},      {"0*.DFD", "0.DFD.BAK", false},
      {"0?.DFD", "0.DFD", true},     {"0?.DFD", "012.DFD", false},
  };
  // clang-format on
  for (const auto& c : cases) {
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  }
}

}  // namespace
