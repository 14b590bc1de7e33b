// `sakit rename` as an analyst runs it: one data name changed in the model,
// its minispecs and the dictionary (or in the diagram files and minispec
// files of a folder), every other byte kept, the project checked clean after.
#include <gtest/gtest.h>

#include <string>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

// The model's flow "zoning clearance" on two diagrams, in a minispec (once
// starting a sentence) and in the dictionary, as an entry and a reference;
// "zoning clearances" and "clearance" are other names.
const char kModel[] =
    "# permits\n"
    "diagram -1 \"Permits\"\n"
    "process 0 \"Permit office\"\n"
    "external APP \"Applicant\"\n"
    "flow \"application\" APP -> 0\n"
    "flow \"zoning clearance\" 0 -> APP   # sent by post\n"
    "\n"
    "diagram 0 \"Permit office\"\n"
    "external APP \"Applicant\"\n"
    "process 1 \"Check zoning\"\n"
    "| Zoning clearance is given when the plot allows the use;\n"
    "| send the zoning clearance with the application number.\n"
    "flow \"application\" APP -> 1\n"
    "flow \"zoning  clearance\" 1 -> APP\n";

// The dictionary holds "zoning clearance" as an entry on its second line and as a reference on its
// third and fourth lines, while "zoning clearances" is a separate entry whose own name must
// survive the rename; the fifth line puts two entries on one line.
const char kDictionary[] =
    "application = application number + plot.\n"
    "zoning clearance = application number + zoning decision.\n"
    "permit file = { application } + ( zoning clearance ).\n"
    "zoning clearances = { zoning clearance }.\n"
    "application number = PRIMITIVE. zoning decision = PRIMITIVE.\n"
    "plot = PRIMITIVE.\n";

// Returns text with every occurrence of from replaced by to, scanning left to right; callers pass
// a non-empty from.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // Resuming the search after the inserted text stops a replacement that itself contains from
    // from being matched again.
    at += to.size();
  }
  return text;
}

TEST(SakitRename, RenamesThroughTheModelItsMinispecsAndTheDictionary) {
  temp_dir dir;
  write_file(dir.file("permits.sa"), kModel);
  write_file(dir.file("data.dct"), kDictionary);
  // The project must check clean before the rename, so the final check shows the rename left it
  // clean.
  ASSERT_EQ(run_program("sakit", {"check", "permits.sa"}, dir.path()).status, 0);

  // The dry run is a unified diff that patch applies to the very result.
  program_run dry = run_program(
      "sakit", {"rename", "zoning clearance", "planning approval", "permits.sa", "--dry-run"},
      dir.path());
  // A dry run succeeds but must leave both files byte for byte as written.
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(read_file(dir.file("permits.sa")), kModel);
  EXPECT_EQ(read_file(dir.file("data.dct")), kDictionary);
  write_file(dir.file("change.diff"), dry.out);
  // The untouched originals are copied into a/ so the dry-run diff can be applied to them
  // separately from the real rename below.
  run_command("/bin/sh", {"-c", "mkdir a && cp permits.sa data.dct a/"}, dir.path());
  program_run patched =
      run_command("patch", {"-p1", "-d", "a", "-i", "../change.diff"}, dir.path());
  // -p1 drops the first path component of each file name in the diff, and -d a applies it inside
  // the copies.
  EXPECT_EQ(patched.status, 0) << patched.out << patched.err;

  program_run run = run_program(
      "sakit", {"rename", "zoning clearance", "planning approval", "permits.sa"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  std::string model = read_file(dir.file("permits.sa"));
  // The expected model keeps every other byte, including the trailing "# sent by post" comment and
  // the line layout; the quoted form is matched so that only whole flow names are changed.
  std::string expected = replaced(kModel, "\"zoning clearance\"", "\"planning approval\"");
  // The doubled space is a spelling of the same name, so that flow is renamed too and its spacing
  // is replaced by the single-spaced new name.
  expected = replaced(expected, "\"zoning  clearance\"", "\"planning approval\"");
  // A minispec mention at the start of a sentence keeps its capital letter in the new name.
  expected = replaced(expected, "| Zoning clearance is", "| Planning approval is");
  expected = replaced(expected, "the zoning clearance with", "the planning approval with");
  EXPECT_EQ(model, expected);
  std::string dictionary = read_file(dir.file("data.dct"));
  // The entry and both references change, but the entry named "zoning clearances" keeps its name;
  // only the reference inside its braces is renamed.
  EXPECT_EQ(dictionary,
            "application = application number + plot.\n"
            "planning approval = application number + zoning decision.\n"
            "permit file = { application } + ( planning approval ).\n"
            "zoning clearances = { planning approval }.\n"
            "application number = PRIMITIVE. zoning decision = PRIMITIVE.\n"
            "plot = PRIMITIVE.\n");
  // The patched copies must equal the real result, which proves the dry-run diff describes exactly
  // what the rename writes.
  EXPECT_EQ(read_file(dir.file("a/permits.sa")), model);
  EXPECT_EQ(read_file(dir.file("a/data.dct")), dictionary);
  EXPECT_EQ(run.out,
            "permits.sa:6: flow \"planning approval\" 0 -> APP   # sent by post\n"
            "permits.sa:11: | Planning approval is given when the plot allows the use;\n"
            "permits.sa:12: | send the planning approval with the application number.\n"
            "permits.sa:14: flow \"planning approval\" 1 -> APP\n"
            "data.dct:2: planning approval = application number + zoning decision.\n"
            "data.dct:3: permit file = { application } + ( planning approval ).\n"
            "data.dct:4: zoning clearances = { planning approval }.\n"
            "renamed \"zoning clearance\" to \"planning approval\": 5 names and 2 mentions in 2 "
            "files\n");
  program_run check = run_program("sakit", {"check", "permits.sa"}, dir.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "0 errors, 0 warnings\n");
}

TEST(SakitRename, RefusesANameInUseUnlessMergedAndANameItCannotFind) {
  temp_dir dir;
  write_file(dir.file("permits.sa"), kModel);
  write_file(dir.file("data.dct"), kDictionary);
  // A name that already exists, whether an unrelated entry or one differing only by a plural, is
  // refused with status 1, and neither file is touched.
  for (const char* taken : {"application", "zoning clearances"}) {
    program_run refused =
        run_program("sakit", {"rename", "zoning clearance", taken, "permits.sa"}, dir.path());
    EXPECT_EQ(refused.status, 1) << taken;
    EXPECT_NE(refused.err.find("is already a name in use"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(dir.file("permits.sa")), kModel);
    EXPECT_EQ(read_file(dir.file("data.dct")), kDictionary);
  }
  program_run missing =
      run_program("sakit", {"rename", "zoning", "planning", "permits.sa"}, dir.path());
  // "zoning" appears only inside longer names, so it is not found as a name in its own right.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "sakit rename: no flow, store or dictionary entry is named \"zoning\"\n");

  // Merged: NEW's entry stands, OLD's is gone, every reference is NEW.
  program_run merged = run_program(
      "sakit", {"rename", "zoning clearances", "zoning clearance", "permits.sa", "--merge"},
      dir.path());
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(read_file(dir.file("data.dct")),
            "application = application number + plot.\n"
            "zoning clearance = application number + zoning decision.\n"
            "permit file = { application } + ( zoning clearance ).\n"
            "application number = PRIMITIVE. zoning decision = PRIMITIVE.\n"
            "plot = PRIMITIVE.\n");
  // A removed entry is reported with "(removed)" in place of its new text.
  EXPECT_NE(merged.out.find("data.dct:4: (removed)"), std::string::npos) << merged.out;
}

// Without a model, the folder's diagram files and minispec files are the
// project: names in the files keep their escapes.
TEST(SakitRename, RenamesInTheDiagramFilesAndMinispecFilesOfAFolder) {
  temp_dir dir;
  // With no model argument, the folder is the project; diagram lines end in CRLF, fields are
  // separated by commas, and "\," escapes a comma inside a name.
  write_file(dir.file("0.DFD"),
             "T,Shop\r\nP1,Bill,5000,4000,600\r\nE1,Customer,1000,1000,500,300\r\n"
             "S1,order\\, paid,9000,7000,900,300,1\r\n"
             "F1,order\\, paid,P1,S1,0,0,0\r\nF2,bill,P1,E1,0,0,0\r\n");
  write_file(dir.file("0.MS1"), "Order, paid goes to the store; an ORDER, PAID is another name.\n");
  write_file(dir.file("data.dct"), "order\\, paid = bill.\nbill = PRIMITIVE.\n");
  // The old name is given unescaped on the command line and still matches the escaped spelling in
  // the files.
  program_run run = run_program("sakit", {"rename", "order, paid", "settled order"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  // The new name has no comma and needs no escape; the CRLF endings and every other field stay as
  // they were.
  EXPECT_EQ(read_file(dir.file("0.DFD")),
            "T,Shop\r\nP1,Bill,5000,4000,600\r\nE1,Customer,1000,1000,500,300\r\n"
            "S1,settled order,9000,7000,900,300,1\r\n"
            "F1,settled order,P1,S1,0,0,0\r\nF2,bill,P1,E1,0,0,0\r\n");
  // The capitalised mention at the start of the sentence is renamed, while the all-capitals
  // "ORDER, PAID" is left alone.
  EXPECT_EQ(read_file(dir.file("0.MS1")),
            "Settled order goes to the store; an ORDER, PAID is another name.\n");
  // The dictionary's escaped entry name is rewritten the same way.
  EXPECT_EQ(read_file(dir.file("data.dct")), "settled order = bill.\nbill = PRIMITIVE.\n");
}

}  // namespace
