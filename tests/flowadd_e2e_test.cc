// FLOWADD as a user runs it: real data.dct and diagram files in a fresh
// directory; standard output, standard error, exit status and the resulting
// dictionary checked byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "testing/run_program.h"

namespace {

// Three entries, with item as TBD, so FLOWCHK lists it among the To Be Defined names along with
// every name FLOWADD appends.
const char kDictionary[] =
    "order = customer + item.\n"
    "customer = PRIMITIVE.\n"
    "item = TBD.\n";

// Diagram 0 with a flow the dictionary has, one it lacks, a composite flow,
// and a store; diagram 0.1 meets "invoice" again, as a flow and as a store.
const char kDiagram0[] =
    "T,Orders\n"
    "P1,Take order,1000,1000,400\n"
    "E1,Customer,3000,1000,300,200\n"
    "S1,Order file,2000,3000,400,150,0\n"
    "F1,order,E1,P1,0,0,0\n"
    "F2,invoice,P1,E1,0,0,0\n"
    "F3,order + invoice,P1,E1,0,0,0\n"
    "F4,,P1,S1,0,0,0\n";
// Diagram 0.1 is stored as 01.DFD: the dot of the number is dropped from the file name, which the
// "0.1" and "0*" arguments below rely on.
const char kDiagram01[] =
    "P1,Check,1000,1000,400\n"
    "S1,invoice,2000,3000,400,150,0\n"
    "S2,Order file,2000,5000,400,150,1\n"
    "F1,invoice,P1,S1,0,0,0\n"
    "F2,receipt,S1,P1,0,0,0\n";

// Each test gets a fresh temp_dir holding the dictionary and both diagrams; run() starts FLOWADD
// in that directory, and dictionary() rereads data.dct after it.
class Flowadd : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_.file("data.dct"), kDictionary);
    write_file(dir_.file("0.DFD"), kDiagram0);
    write_file(dir_.file("01.DFD"), kDiagram01);
  }
  program_run run(const std::vector<std::string>& args = {}) {
    return run_program("flowadd", args, dir_.path());
  }
  std::string dictionary() { return read_file(dir_.file("data.dct")); }
  temp_dir dir_;
};

// The first run appends invoice, Order file and receipt, each tagged with the diagram file where
// it was first met; order is already defined, and the composite flow and the unnamed F4 add
// nothing.
TEST_F(Flowadd, AppendsEachMissingNameOnceAndNothingTheSecondTime) {
  program_run first = run();
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "* File data.dct had 3 entries and 0 errors\n");
  EXPECT_EQ(first.err, "\nParsing DFD 1: 0.DFD\n\nParsing DFD 2: 01.DFD\n");
  // invoice comes up again in 01.DFD as both a flow and a store, and Order file as a store, yet
  // each gets one line, tagged 0.DFD.
  EXPECT_EQ(dictionary(), std::string(kDictionary) +
                              "invoice = TBD.\t * DFD: 0.DFD *\n"
                              "Order file = TBD.\t * DFD: 0.DFD *\n"
                              "receipt = TBD.\t * DFD: 01.DFD *\n");

  std::string after_first = dictionary();
  program_run second = run();
  EXPECT_EQ(second.status, 0);
  // 3 original entries plus 3 appended give 6, and since every name now exists the file stays byte
  // for byte the same.
  EXPECT_EQ(second.out, "* File data.dct had 6 entries and 0 errors\n");
  EXPECT_EQ(dictionary(), after_first);

  // FLOWCHK now misses nothing; the appended names are To Be Defined.
  program_run check = run_program("flowchk", {}, dir_.path());
  EXPECT_EQ(check.out,
            "* File data.dct had 6 entries and 0 errors\n"
            "The following values appear in DFDs, but not in the Data Dictionary\n\n"
            "\nThe following values appear in the Data Dictionary, but are undefined\n\n"
            "\nThe following values appear in the Data Dictionary, but are To Be Defined (TBD)\n\n"
            "\titem\n\tinvoice\n\tOrder file\n\treceipt\n");
}

// With -v only the names added or skipped are reported; -V2 also reports names already present.
TEST_F(Flowadd, TellsWhatItDoesByVerbosity) {
  program_run v1 = run({"-v", "0"});
  EXPECT_EQ(v1.out,
            "\n\n* Opened Data Dictionary data.dct *\n"
            "* File data.dct had 3 entries and 0 errors\n"
            "* FYI: Adding flow invoice to the data dictionary\n"
            "* FYI: Skipping composite flow order + invoice\n"
            "* FYI: Adding store Order file to the data dictionary\n");
  // The -v run appended to data.dct; SetUp rewrites the original three-entry files so the second
  // run starts from the same state.
  SetUp();
  // "0*" takes 01.DFD as well as diagram 0, which is why receipt and the repeats from 0.1 appear.
  program_run v2 = run({"-V2", "0*"});
  EXPECT_EQ(v2.out,
            "\n\n* Opened Data Dictionary data.dct *\n"
            "* File data.dct had 3 entries and 0 errors\n"
            "* FYI: order already in data dictionary\n"
            "* FYI: Adding flow invoice to the data dictionary\n"
            "* FYI: Skipping composite flow order + invoice\n"
            "* FYI: Adding store Order file to the data dictionary\n"
            "* FYI: invoice already in data dictionary\n"
            "* FYI: Adding flow receipt to the data dictionary\n"
            "* FYI: invoice already in data dictionary\n"
            "* FYI: Order file already in data dictionary\n");
}

// Names that would not read back as written get a backslash: before a dot or an equals sign inside
// them and before a leading digit; star\*name, already escaped in the diagram, comes out as it
// stood.
TEST_F(Flowadd, EscapesNamesSoTheyReadBack) {
  write_file(dir_.file("0.DFD"),
             "P1,p,1000,1000,400\n"
             "S1,x = y,2000,3000,400,150,0\n"
             "S2,a.b,2000,5000,400,150,0\n"
             "F1,a.b,P1,S1,0,0,0\n"
             "F2,2nd notice,S1,P1,0,0,0\n"
             "F3,star\\*name,S1,P1,0,0,0\n");
  std::filesystem::remove(dir_.file("01.DFD"));
  EXPECT_EQ(run({"0"}).status, 0);
  // Flows come first in diagram order (a.b, 2nd notice, star\*name), then the store x = y; the
  // store a.b repeats a flow and adds nothing.
  EXPECT_EQ(dictionary(), std::string(kDictionary) +
                              "a\\.b = TBD.\t * DFD: 0.DFD *\n"
                              "\\2nd notice = TBD.\t * DFD: 0.DFD *\n"
                              "star\\*name = TBD.\t * DFD: 0.DFD *\n"
                              "x \\= y = TBD.\t * DFD: 0.DFD *\n");
  program_run again = run({"0"});
  // 3 + 4 = 7 entries read back and nothing new is appended; 01.DFD was removed, so only one
  // diagram is parsed.
  EXPECT_EQ(again.out, "* File data.dct had 7 entries and 0 errors\n");
  EXPECT_EQ(again.err, "\nParsing DFD 1: 0.DFD\n");
}

// With -I the flow ORDER matches the defined order and nothing is appended; without the switch the
// same run adds ORDER.
TEST_F(Flowadd, IgnoresLetterCaseWithTheSwitch) {
  write_file(dir_.file("0.DFD"), "P1,p,1,1,1\nF1,ORDER,P1,P1,0,0,0\n");
  std::filesystem::remove(dir_.file("01.DFD"));
  EXPECT_EQ(run({"-I"}).out, "* File data.dct had 3 entries and 0 errors\n");
  EXPECT_EQ(dictionary(), kDictionary);
  run();
  EXPECT_EQ(dictionary(), std::string(kDictionary) + "ORDER = TBD.\t * DFD: 0.DFD *\n");
}

TEST_F(Flowadd, StartsAppendedEntriesOnANewLine) {
  // Everything from the first end-of-file mark on goes when only marks and
  // line ends follow it.
  const struct {
    const char* ending;
    const char* kept;
  } cases[] = {
      {"last = PRIMITIVE.", "last = PRIMITIVE.\n"},
      {"last = PRIMITIVE.\n* a closing remark", "last = PRIMITIVE.\n* a closing remark\n"},
      {"last = PRIMITIVE.\r\n\x1a", "last = PRIMITIVE.\r\n"},
      {"last = PRIMITIVE.\x1a", "last = PRIMITIVE.\n"},
      {"last = PRIMITIVE.\r\n\x1a\x1a\r\n\x1a", "last = PRIMITIVE.\r\n"},
  };
  // Each ending replaces the dictionary's tail: a Ctrl-Z (\x1a), or a run of them mixed with CR
  // LF, is dropped, and a missing final line end is supplied, so appended entries never join the
  // last line.
  for (const auto& c : cases) {
    const char* ending = c.ending;
    write_file(dir_.file("data.dct"), std::string(kDictionary) + ending);
    // Only 01.DFD is read, so every appended line is tagged 01.DFD; invoice, both a flow and a
    // store there, is added once among the flows.
    EXPECT_EQ(run({"0.1"}).status, 0);
    std::string kept = std::string(kDictionary) + c.kept;
    // Flows first, then stores.
    EXPECT_EQ(dictionary(), kept +
                                "invoice = TBD.\t * DFD: 01.DFD *\n"
                                "receipt = TBD.\t * DFD: 01.DFD *\n"
                                "Order file = TBD.\t * DFD: 01.DFD *\n")
        << ending;
    program_run check = run_program("flowchk", {"0.1"}, dir_.path());
    // The first "DFDs" must begin the missing-names heading followed directly by the blank line
    // that opens the next heading, so FLOWCHK reads every appended entry back.
    EXPECT_EQ(check.out.find("DFDs, but not in the Data Dictionary\n\n\n"), check.out.find("DFDs"))
        << ending;
  }
}

// Text after the end-of-file mark would be hidden behind it: nothing is
// appended and the file stays as it is.
TEST_F(Flowadd, RefusesToAppendBehindTextAfterTheEndOfFileMark) {
  std::string text = std::string(kDictionary) + "\x1a" + "hidden = PRIMITIVE.\n";
  write_file(dir_.file("data.dct"), text);
  program_run r = run();
  // Status 2 sets this refusal apart from the status 1 of a missing dictionary.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "data.dct has text after its end-of-file mark (Ctrl-Z); nothing appended\n");
  EXPECT_EQ(dictionary(), text);
}

// The dictionary reader folds white space in names and reads TBD and
// PRIMITIVE as keywords: names are added in the form that reads back, once,
// and keywords never; FLOWCHK agrees on every one of them.
TEST_F(Flowadd, AddsNamesInTheFormTheyReadBackIn) {
  write_file(dir_.file("0.DFD"),
             "P1,p,1000,1000,400\n"
             "F1,two words ,P1,P1,0,0,0\n"
             "F2,a  b,P1,P1,0,0,0\n"
             "F3,a \tb,P1,P1,0,0,0\n"
             "F4,Tbd,P1,P1,0,0,0\n"
             "S1,PRIMITIVE ,1,1,1,1,0\n");
  std::filesystem::remove(dir_.file("01.DFD"));
  program_run first = run({"-v", "0"});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out,
            "\n\n* Opened Data Dictionary data.dct *\n"
            "* File data.dct had 3 entries and 0 errors\n"
            "* FYI: Adding flow two words  to the data dictionary\n"
            "* FYI: Adding flow a  b to the data dictionary\n"
            "* FYI: Skipping keyword name Tbd\n"
            "* FYI: Skipping keyword name PRIMITIVE \n");
  // "two words " loses its trailing space; "a  b" and "a \tb" both fold to "a b", so only the
  // first is added; Tbd and "PRIMITIVE " are skipped as keywords despite their case and trailing
  // space.
  EXPECT_EQ(dictionary(), std::string(kDictionary) +
                              "two words = TBD.\t * DFD: 0.DFD *\n"
                              "a b = TBD.\t * DFD: 0.DFD *\n");
  std::string after_first = dictionary();
  program_run second = run({"0"});
  // 3 + 2 = 5 entries, and the second run appends neither a folded duplicate nor a keyword.
  EXPECT_EQ(second.out, "* File data.dct had 5 entries and 0 errors\n");
  EXPECT_EQ(dictionary(), after_first);
  program_run check = run_program("flowchk", {"0"}, dir_.path());
  EXPECT_EQ(check.out.find("DFDs, but not in the Data Dictionary\n\n\n"), check.out.find("DFDs"))
      << check.out;
}

TEST_F(Flowadd, SwitchesArgumentsAndFailures) {
  // Illegal switches are reported on standard output and ignored; "0.51" and "x" name diagrams
  // with no file in the directory, so nothing is parsed, standard error stays empty and the status
  // is 0.
  program_run bad = run({"-x", "-", "0.51", "x"});
  EXPECT_EQ(bad.status, 0);
  EXPECT_EQ(bad.out,
            "Illegal switch |-x| ignored\nIllegal switch |-| ignored\n"
            "* File data.dct had 3 entries and 0 errors\n");
  EXPECT_EQ(bad.err, "");
  EXPECT_EQ(dictionary(), kDictionary);

  // "-1" ends the switches and is the context diagram's number.
  write_file(dir_.file("-.DFD"), "P0,system,1,1,1\nE1,e,1,1,1,1\nF1,context flow,E1,P0,0,0,0\n");
  program_run context = run({"-1", "-v"});
  EXPECT_EQ(context.err, "\nParsing DFD 1: -.DFD\n");
  EXPECT_EQ(dictionary(), std::string(kDictionary) + "context flow = TBD.\t * DFD: -.DFD *\n");

  // Without data.dct the run stops with status 1 before writing anything to standard output.
  std::filesystem::remove(dir_.file("data.dct"));
  program_run missing = run();
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(
      missing.err,
      "Can't open Data Dictionary data.dct.\nFatal: Data dictionary phase failed.  Aborting\n");
  EXPECT_EQ(missing.out, "");
}

// Byte counts vary from run to run, so the -d output is matched by a pattern; the heap checks go
// to standard error, around the diagram parse.
TEST_F(Flowadd, DebugReportsMemoryAndHeap) {
  program_run r = run({"-d", "0"});
  EXPECT_EQ(r.status, 0);
  std::regex expected_out(
      "\n\n\\* Opened Data Dictionary data.dct \\*\n"
      "\\* MEMORY: BEFORE: [0-9]+ bytes available\n"
      "\\* File data.dct had 3 entries and 0 errors\n"
      "\\* MEMORY: AFTER : [0-9]+ bytes available\n"
      "Memory available: [0-9]+\nMemory available: [0-9]+\n"
      "\\* FYI: order already in data dictionary\n"
      "\\* FYI: Adding flow invoice to the data dictionary\n"
      "\\* FYI: Skipping composite flow order \\+ invoice\n"
      "\\* FYI: Adding store Order file to the data dictionary\n"
      "\\* MEMORY: AFTER FREE_CHAINS: [0-9]+ bytes available\n");
  EXPECT_TRUE(std::regex_match(r.out, expected_out)) << r.out;
  EXPECT_EQ(r.err, "* Heap empty\n* Heap OK\n\nParsing DFD 1: 0.DFD\n* Heap OK\n");
}

}  // namespace
