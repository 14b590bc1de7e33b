// What every tool does when an input cannot be read or an output cannot be
// written, under real conditions: a directory, a file whose first read fails
// (/proc/self/mem, which no privilege reads at offset 0), a file whose reading
// fails part way (a FUSE file system that answers EIO), /dev/full and a file
// size limit. No failure may pass for success, and nothing may be left half
// done.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/flaky_file.h"
#include "testing/printer_line.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

const char kDictionary[] = "a = b.\nc = d.\n";
const char kDiagram[] = "P1,p,1000,1000,400\nF1,missing flow,P1,P1,0,0,0\n";
const std::string kEio = "Input/output error";

// The contents of a file, or nothing when there is none.
std::optional<std::string> contents(const std::string& path) {
  if (!fs::is_regular_file(path)) return std::nullopt;
  return read_file(path);
}

enum class unreadable { directory, first_read_fails, fails_part_way };
const char* name_of(unreadable how) {
  switch (how) {
    case unreadable::directory:
      return "a directory";
    case unreadable::first_read_fails:
      return "a file whose first read fails";
    default:
      return "a file whose reading fails part way";
  }
}

struct expectation {
  int status = -1;  // -1: the condition cannot arise for this input
  std::string err;  // what standard error must hold
};

struct unreadable_input {
  const char* what;
  const char* program;
  std::vector<std::string> args;
  const char* input;      // the name the unreadable input takes
  std::string text;       // what a reading that fails part way gets first
  const char* untouched;  // a file the run must leave as it was
  expectation directory, first_read_fails, fails_part_way;
};

TEST(InputsThatCannotBeRead, AreReportedAndNeverTakenForWholeFiles) {
  const std::string open_dictionary =
      "Can't open Data Dictionary data.dct.\nFatal: Data dictionary phase failed.  Aborting\n";
  const std::string read_dictionary =
      "Error reading data.dct: " + kEio + "\nFatal: Data dictionary phase failed.  Aborting\n";
  const unreadable_input cases[] = {
      {"the dictionary of BRANNOX",
       "brannox",
       {"-I", "in.dct"},
       "in.dct",
       kDictionary,
       "pretty.dct",
       {1, "Can't open data dictionary in.dct. Aborting\n"},
       {1, "Can't open data dictionary in.dct. Aborting\n"},
       {1, "Error reading in.dct: " + kEio + "\n"}},
      {"the dictionary of FLOWCHK",
       "flowchk",
       {},
       "data.dct",
       kDictionary,
       nullptr,
       {1, open_dictionary},
       {1, open_dictionary},
       {1, read_dictionary}},
      {"the dictionary of FLOWADD",
       "flowadd",
       {},
       "data.dct",
       kDictionary,
       "0.DFD",
       {1, open_dictionary},
       {1, open_dictionary},
       {1, read_dictionary}},
      {"a diagram of FLOWCHK",
       "flowchk",
       {"0"},
       "0.DFD",
       kDiagram,
       nullptr,
       {},
       {1, "\nParsing DFD 1: 0.DFD\n"},
       {1, "\nParsing DFD 1: 0.DFD\nError reading 0.DFD: " + kEio + "\n"}},
      {"a diagram of FLOWADD",
       "flowadd",
       {"0"},
       "0.DFD",
       kDiagram,
       "data.dct",
       {},
       {1, "\nParsing DFD 1: 0.DFD\n"},
       {1, "\nParsing DFD 1: 0.DFD\nError reading 0.DFD: " + kEio + "\n"}},
      {"a diagram of TOLVEX",
       "tolvex",
       {"0"},
       "0.DFD",
       kDiagram,
       nullptr,
       {},
       {0, "Can't open DFD file 0.DFD! Skipping...\n"},
       {1, "Error reading 0.DFD: " + kEio + "\n"}},
      {"the prologue of TOLVEX",
       "tolvex",
       {"-i", "pro.ps", "0"},
       "pro.ps",
       "% a prologue\n",
       nullptr,
       {1, "Can't open prologue file pro.ps!  Aborting.\n"},
       {1, "Can't open prologue file pro.ps!  Aborting.\n"},
       {1, "Error reading pro.ps: " + kEio + "\n"}},
      {"a job file of FENNIK",
       "fennik",
       {"job.ps"},
       "job.ps",
       "%!PS\n1 2 add\n",
       nullptr,
       {0, "Can't open job.ps.  Skipping\n"},
       {0, "Can't open job.ps.  Skipping\n"},
       {1, "Error reading job.ps: " + kEio + "\n"}},
  };
  std::string skipped;
  for (const auto& c : cases) {
    for (unreadable how :
         {unreadable::directory, unreadable::first_read_fails, unreadable::fails_part_way}) {
      const expectation& e = how == unreadable::directory          ? c.directory
                             : how == unreadable::first_read_fails ? c.first_read_fails
                                                                   : c.fails_part_way;
      if (e.status < 0) continue;
      SCOPED_TRACE(std::string(c.what) + ", " + name_of(how));
      temp_dir dir;
      write_file(dir.file("data.dct"), kDictionary);
      write_file(dir.file("0.DFD"), kDiagram);
      fs::remove(dir.file(c.input));
      std::optional<flaky_file> flaky;
      switch (how) {
        case unreadable::directory:
          fs::create_directory(dir.file(c.input));
          break;
        case unreadable::first_read_fails:
          fs::create_symlink("/proc/self/mem", dir.file(c.input));
          break;
        case unreadable::fails_part_way:
          // The first line reads; the rest fails.
          flaky.emplace(dir.path(), c.text, c.text.find('\n') + 1);
          if (!flaky->served()) {
            // This row only: the other rows still run.
            skipped += std::string(" ") + c.what + ";";
            continue;
          }
          fs::create_symlink(flaky->path(), dir.file(c.input));
          break;
      }
      std::optional<std::string> before;
      if (c.untouched) before = contents(dir.file(c.untouched));
      printer_line printer;
      program_run r = run_command(bin_dir() + "/" + c.program, c.args, dir.path(), "",
                                  {"FENNIK_COM2=" + printer.device()});
      EXPECT_EQ(r.status, e.status) << r.err;
      EXPECT_NE(r.err.find(e.err), std::string::npos) << r.err;
      if (c.untouched) {
        EXPECT_EQ(contents(dir.file(c.untouched)), before);
      }
      if (std::string(c.program) == "flowchk" && e.status == 1 && c.args.empty()) {
        EXPECT_EQ(r.out, "");  // no report from part of a dictionary
      }
      if (std::string(c.program) == "flowchk" && !c.args.empty()) {
        // The missing flow of the unreadable diagram is not reported.
        EXPECT_EQ(r.out.find("missing flow"), std::string::npos) << r.out;
      }
      if (std::string(c.program) == "tolvex") {
        EXPECT_EQ(r.out.find("% Frame"), std::string::npos);  // no page drawn
      }
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "no FUSE file system can be mounted here for:" << skipped;
}

struct unwritable_output {
  const char* what;
  std::string command;  // run by bash in a directory holding the project
  int status;
  std::string err;
};

TEST(OutputsThatCannotBeWritten, AreReportedWithAFailureStatus) {
  const std::string full = "No space left on device";
  const std::string too_large = "File too large";
  std::string bin = bin_dir();
  const unwritable_output cases[] = {
      {"TOLVEX to a full device", bin + "/tolvex -f /dev/full 0", 255,
       "Error writing /dev/full: " + full + "\n"},
      {"TOLVEX's standard output on a full device", bin + "/tolvex 0 >/dev/full", 255,
       "Error writing standard output: " + full + "\n"},
      {"TOLVEX past the file size limit", "ulimit -f 1; " + bin + "/tolvex -f out.ps 0", 255,
       "Error writing out.ps: " + too_large + "\n"},
      {"FLOWCHK's report on a full device", bin + "/flowchk >/dev/full", 2,
       "Error writing standard output: " + full + "\n"},
      {"FLOWCHK's report past the file size limit", "ulimit -f 1; " + bin + "/flowchk >report", 2,
       "Error writing standard output: " + too_large + "\n"},
      {"BRANNOX to a full device", "echo y | " + bin + "/brannox -O /dev/full", 2,
       "Error writing /dev/full: " + full + "\n"},
      {"BRANNOX past the file size limit", "ulimit -f 1; " + bin + "/brannox", 2,
       "Error writing pretty.dct: " + too_large + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    std::string dictionary = kDictionary;
    for (int i = 0; i < 100; ++i) dictionary += "entry " + std::to_string(i) + " = a + c.\n";
    write_file(dir.file("data.dct"), dictionary);
    std::string diagram = kDiagram;
    for (int i = 0; i < 100; ++i) {
      diagram += "F" + std::to_string(i + 2) + ",a flow with a long name number " +
                 std::to_string(i) + ",P1,P1,0,0,0\n";
    }
    write_file(dir.file("0.DFD"), diagram);
    program_run r = run_command("bash", {"-c", c.command}, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

// FLOWADD stops at the first line that cannot be appended and leaves no
// torn line: the dictionary ends with the last whole line.
TEST(OutputsThatCannotBeWritten, FlowaddLeavesOnlyWholeLines) {
  std::string dictionary;
  while (dictionary.size() < 900) dictionary += "some entry = PRIMITIVE.\n";
  std::string diagram = "P1,p,1000,1000,400\n";
  for (int i = 0; i < 40; ++i) {
    diagram +=
        "F" + std::to_string(i + 1) + ",a new flow named " + std::to_string(i) + ",P1,P1,0,0,0\n";
  }
  temp_dir unlimited, limited;
  for (const temp_dir* dir : {&unlimited, &limited}) {
    write_file(dir->file("data.dct"), dictionary);
    write_file(dir->file("0.DFD"), diagram);
  }
  ASSERT_EQ(run_program("flowadd", {}, unlimited.path()).status, 0);
  std::string whole = read_file(unlimited.file("data.dct"));

  program_run r =
      run_command("bash", {"-c", "ulimit -f 1; exec " + bin_dir() + "/flowadd"}, limited.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Error writing data.dct: File too large\n"), std::string::npos) << r.err;
  std::string left = read_file(limited.file("data.dct"));
  EXPECT_LE(left.size(), 1024u);
  EXPECT_GT(left.size(), dictionary.size());  // some lines went in before the limit
  EXPECT_EQ(left.back(), '\n');
  EXPECT_EQ(whole.substr(0, left.size()), left);
}

// Under a real address-space limit, on a dictionary big enough to take every
// path (the scanner thread, the shared sort and layout): memory that runs out
// is reported once and the run goes on with what could be built; nothing
// throws, and the status says the result is not whole. sakit check gives no
// findings from part of a dictionary. Sanitized programs cannot run under
// such a limit, so this uses the plain build that the test script makes
// (SAKIT_PLAIN_BIN).
TEST(OutOfMemory, UnderAnAddressSpaceLimitTheToolsGoOn) {
  const char* plain = std::getenv("SAKIT_PLAIN_BIN");
  if (plain == nullptr || *plain == '\0') GTEST_SKIP() << "SAKIT_PLAIN_BIN is not set";
  std::string dictionary;
  unsigned seed = 1;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) / 65536u % 30000u; };
  for (int i = 0; i < 30000; ++i) {
    dictionary += "item number " + std::to_string(i) + " = item number " + std::to_string(next()) +
                  " + item number " + std::to_string(next()) + " + [ choice a " +
                  std::to_string(i) + " | choice b " + std::to_string(i) + " ].\n";
  }
  for (const char* tool : {"brannox", "flowchk", "flowadd"}) {
    SCOPED_TRACE(tool);
    temp_dir dir;
    write_file(dir.file("data.dct"), dictionary);
    write_file(dir.file("0.DFD"), "P1,p,1,1,1\nF1,new flow,P1,P1,0,0,0\n");
    program_run r =
        run_command("prlimit", {"--as=16000000", std::string(plain) + "/" + tool}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    std::size_t first = r.err.find("Out of memory!\n");
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Out of memory!\n", first + 1), std::string::npos) << r.err;
    if (std::string(tool) == "brannox") {
      std::string pretty = read_file(dir.file("pretty.dct"));
      EXPECT_NE(pretty.find("\n***ALIASES***\n\n"), std::string::npos);
      EXPECT_GT(pretty.size(), 100000u);  // what could be built is written
    }
    if (std::string(tool) == "flowadd") {
      EXPECT_NE(read_file(dir.file("data.dct")).find("\nnew flow = TBD."), std::string::npos);
    }
  }
}

// An alias group costs memory in proportion to its size, and a limit that
// stops the name index from growing does not make every lookup walk the
// whole dictionary: both runs end (a hang is killed by the timeout).
TEST(OutOfMemory, AliasGroupsAndTheIndexUnderALimit) {
  const char* plain = std::getenv("SAKIT_PLAIN_BIN");
  if (plain == nullptr || *plain == '\0') GTEST_SKIP() << "SAKIT_PLAIN_BIN is not set";
  std::string brannox = std::string(plain) + "/brannox";
  temp_dir dir;
  std::string aliases;
  for (int i = 0; i < 200000; ++i) aliases += "al" + std::to_string(i) + " = root.\n";
  write_file(dir.file("aliases.dct"), aliases);
  program_run grouped = run_command(
      "prlimit", {"--as=200000000", brannox, "-I", "aliases.dct", "-O", "a.dct"}, dir.path());
  EXPECT_EQ(grouped.status, 0) << grouped.err;
  std::string pretty = read_file(dir.file("a.dct"));
  EXPECT_NE(pretty.find("al199999 = root = al199998 = "), std::string::npos);
  EXPECT_NE(pretty.find("= al1 = al0.\n"), std::string::npos);

  std::string big;
  for (int i = 0; i < 200000; ++i) {
    big += "item " + std::to_string(i) + " = item " + std::to_string((i * 7919) % 200000) +
           " + [ a " + std::to_string(i) + " | b " + std::to_string(i) + " ].\n";
  }
  write_file(dir.file("big.dct"), big);
  for (const char* limit : {"--as=24000000", "--as=56000000"}) {
    SCOPED_TRACE(limit);
    program_run r =
        run_command("timeout", {"60", "prlimit", limit, brannox, "-I", "big.dct", "-O", "b.dct"},
                    dir.path(), "y\n");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("Out of memory!\n"), r.err.rfind("Out of memory!\n")) << r.err;
  }
}

TEST(OutOfMemory, SakitCheckGivesNoFindingsFromPartOfADictionary) {
  const char* plain = std::getenv("SAKIT_PLAIN_BIN");
  if (plain == nullptr || *plain == '\0') GTEST_SKIP() << "SAKIT_PLAIN_BIN is not set";
  temp_dir dir;
  std::string dictionary;
  for (int i = 0; i < 200000; ++i) {
    dictionary += "defined name " + std::to_string(i) + " = [ a | b ].\n";
  }
  write_file(dir.file("data.dct"), dictionary);
  write_file(dir.file("0.DFD"), "P1,p,1000,1000,400\nF1,defined name 199999,P1,P1,0,0,0\n");
  program_run r =
      run_command("prlimit", {"--as=60000000", std::string(plain) + "/sakit", "check"}, dir.path());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("Out of memory!"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("sakit: memory ran out while reading the project; nothing checked"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out.find("not in the data dictionary"), std::string::npos) << r.out;
}

// A diagram the user may not read is a failure of FLOWCHK and FLOWADD, not a
// skipped file in a clean run.
TEST(InputsThatCannotBeRead, ADiagramTheUserMayNotReadFailsTheRun) {
  for (const char* tool : {"flowchk", "flowadd"}) {
    SCOPED_TRACE(tool);
    temp_dir dir;
    write_file(dir.file("data.dct"), kDictionary);
    write_file(dir.file("0.DFD"), kDiagram);
    chmod(dir.path().c_str(), 0777);
    chmod(dir.file("data.dct").c_str(), 0666);
    chmod(dir.file("0.DFD").c_str(), 0);
    std::string program = bin_dir() + "/" + tool;
    program_run r =
        geteuid() == 0
            ? run_command("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", program},
                          dir.path(), "", {"ASAN_OPTIONS=detect_leaks=0"})
            : run_command(program, {}, dir.path());
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Error opening 0.DFD! Skipping..."), std::string::npos) << r.out;
  }
}

}  // namespace
