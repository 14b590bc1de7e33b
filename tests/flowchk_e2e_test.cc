// FLOWCHK as a user runs it on real files.
#include <gtest/gtest.h>

#include <string>

#include "testing/run_program.h"

namespace {

// note is TBD in lower case and is still listed as To Be Defined; client is defined but never used
// in a diagram, which no section reports.
const char kDictionary[] =
    "order = customer + item + ( note ).\n"
    "customer = PRIMITIVE.\n"
    "item = TBD.\n"
    "client = customer.\n"
    "note = tbd.\n";

const char kHead[] = "The following values appear in DFDs, but not in the Data Dictionary\n\n";
const char kUndefined[] =
    "\nThe following values appear in the Data Dictionary, but are undefined\n\n";
const char kTbd[] =
    "\nThe following values appear in the Data Dictionary, but are To Be Defined (TBD)\n\n";

// Missing names come out in reverse reading order, with each diagram read flows first and then
// stores: 01.DFD's Stock and invoice, then 0.DFD's Orders, ORDER and invoice. invoice is listed
// once per occurrence, ORDER differs from order by case, the composite a + b is not listed, and
// undefined thing, used in x but never defined, goes under undefined.
TEST(Flowchk, ListsMissingNamesNewestFirstOncePerOccurrence) {
  temp_dir dir;
  write_file(dir.file("data.dct"),
             kDictionary + std::string("x = [ undefined thing | customer ].\n"));
  write_file(dir.file("0.DFD"),
             "P1,p,1,1,1\nS1,Orders,1,1,1,1,0\nF1,invoice,P1,S1,0,0,0\nF2,ORDER,P1,S1,0,0,0\n"
             "F3,a + b,P1,S1,0,0,0\n");
  write_file(dir.file("01.DFD"), "P1,p,1,1,1\nS1,Stock,1,1,1,1,0\nF1,invoice,P1,S1,0,0,0\n");
  program_run r = run_program("flowchk", {}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "\nParsing DFD 1: 0.DFD\n\nParsing DFD 2: 01.DFD\n");
  EXPECT_EQ(r.out, "* File data.dct had 6 entries and 0 errors\n" + std::string(kHead) +
                       "\tStock\n\tinvoice\n\tOrders\n\tORDER\n\tinvoice\n" + kUndefined +
                       "\tundefined thing\n" + kTbd + "\titem\n\tnote\n");

  // With -i, ORDER matches order; only diagram 0 is read, which leaves Orders and invoice.
  program_run ignoring_case = run_program("flowchk", {"-i", "0"}, dir.path());
  EXPECT_EQ(ignoring_case.out.substr(0, ignoring_case.out.find(kUndefined)),
            "* File data.dct had 6 entries and 0 errors\n" + std::string(kHead) +
                "\tOrders\n\tinvoice\n");
}

// No diagram files exist, so nothing is parsed and standard error stays empty, yet all three
// headings still print.
TEST(Flowchk, PrintsEveryHeadingWithoutDiagrams) {
  temp_dir dir;
  write_file(dir.file("data.dct"), kDictionary);
  program_run r = run_program("flowchk", {"-v"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "\n\n* Opened Data Dictionary data.dct *\n"
            "* File data.dct had 5 entries and 0 errors\n" +
                std::string(kHead) + kUndefined + kTbd + "\titem\n\tnote\n");
}

TEST(Flowchk, DictionaryErrorsDoNotStopTheCheck) {
  temp_dir dir;
  // The faulty entry a still counts as an entry and is listed as undefined; the check finishes
  // with status 0.
  write_file(dir.file("data.dct"), "a = .\nb = TBD.\n");
  program_run r = run_program("flowchk", {"0"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "syntax error about line 0: Expected Definition; Got .\n");
  EXPECT_EQ(r.out, "* File data.dct had 2 entries and 1 errors\n" + std::string(kHead) +
                       kUndefined + "\ta\n" + kTbd + "\tb\n");
}

TEST(Flowchk, FailsWithoutADictionary) {
  temp_dir dir;
  program_run r = run_program("flowchk", {}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(
      r.err,
      "Can't open Data Dictionary data.dct.\nFatal: Data dictionary phase failed.  Aborting\n");
}

}  // namespace
