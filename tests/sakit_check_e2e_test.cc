// `sakit check` as users run it: in a project directory, its output read back
// in each format, and its exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A copy of the example project.
void copy_example(const temp_dir& dir) {
  for (const auto& entry : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(entry.path(), dir.file(entry.path().filename().string()));
  }
}

TEST(SakitCheck, FindsTheExampleProjectsImbalancesInEveryFormat) {
  temp_dir dir;
  copy_example(dir);
  program_run text = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(text.status, 1);
  EXPECT_EQ(text.err, "");
  // Process 1 of diagram 0 takes "credit status", diagram 0.1 does not; diagram
  // 0.1 reads "customer" from a store that diagram 0 connects to process 2.
  EXPECT_NE(text.out.find("0.DFD:23: error: input \"credit status\" of process 1 \"Receive "
                          "order\" does not enter diagram 0.1 (the dictionary does not define "
                          "\"credit status\", so its parts are unknown) [balance-missing-input]\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("01.DFD:14: error: \"customer\" enters diagram 0.1 but is no input of "
                          "process 1 \"Receive order\" on diagram 0 [balance-extra-input]\n"),
            std::string::npos);
  EXPECT_EQ(text.out.substr(text.out.rfind('\n', text.out.size() - 2) + 1),
            "10 errors, 55 warnings\n");

  program_run json_run = run_program("sakit", {"check", "--format", "json"}, dir.path());
  EXPECT_EQ(json_run.status, 1);
  nlohmann::json json = nlohmann::json::parse(json_run.out);
  EXPECT_EQ(json["errors"], 10);
  EXPECT_EQ(json["warnings"], 55);
  ASSERT_EQ(json["findings"].size(), 65u);
  auto first = json["findings"][0];
  EXPECT_EQ(first["rule"], "not-in-dictionary");
  EXPECT_EQ(first["severity"], "warning");
  EXPECT_EQ(first["file"], "-.DFD");
  EXPECT_EQ(first["line"], 10);
  EXPECT_EQ(first["diagram"], "-1");
  EXPECT_EQ(first["object"], "F3");
  EXPECT_EQ(first["name"], "pick list");
  EXPECT_EQ(first["message"], "\"pick list\" is not in the data dictionary");

  program_run sarif_run = run_program("sakit", {"check", "--format=sarif"}, dir.path());
  EXPECT_EQ(sarif_run.status, 1);
  nlohmann::json sarif = nlohmann::json::parse(sarif_run.out);
  EXPECT_EQ(sarif["version"], "2.1.0");
  ASSERT_EQ(sarif["runs"].size(), 1u);
  auto run = sarif["runs"][0];
  EXPECT_EQ(run["tool"]["driver"]["name"], "sakit");
  auto rules = run["tool"]["driver"]["rules"];
  auto results = run["results"];
  ASSERT_EQ(results.size(), 65u);
  std::set<std::string> used, listed;
  for (std::size_t i = 0; i < results.size(); ++i) {
    auto r = results[i];
    auto f = json["findings"][i];
    used.insert(r["ruleId"].get<std::string>());
    EXPECT_EQ(rules[r["ruleIndex"].get<std::size_t>()]["id"], r["ruleId"]);
    EXPECT_EQ(r["ruleId"], f["rule"]);
    EXPECT_EQ(r["level"], f["severity"]);
    EXPECT_EQ(r["message"]["text"], f["message"]);
    auto place = r["locations"][0]["physicalLocation"];
    EXPECT_EQ(place["artifactLocation"]["uri"], f["file"]);
    EXPECT_EQ(place["region"]["startLine"], f["line"]);
  }
  for (auto rule : rules) listed.insert(rule["id"].get<std::string>());
  EXPECT_EQ(listed, used);  // one rule entry per rule used
}

// The analyst's own file: findings at the model's lines and columns, with
// the analyst's ids; findings allowed on purpose, in the model text and in a
// diagram file, counted nowhere but listed with their reasons.
TEST(SakitCheck, ChecksTheModelTextAndKeepsAllowances) {
  temp_dir dir;
  write_file(dir.file("pharmacy.sa"),
             "diagram -1 \"Pharmacy context\"\n"
             "process 0 \"Pharmacy\"\n"
             "external WRD \"Ward\"\n"
             "  external BIL \"Billing office\"\n"
             "flow \"drug order\" WRD -> 0\n"
             "flow \"drug\" 0 -> WRD\n"
             "\n"
             "diagram 0 \"Pharmacy\"\n"
             "external WRD \"Ward\"\n"
             "process 1 \"Dispense\"\n"
             "flow \"drug order\" WRD -> 1\n"
             "flow \"drug\" 1 -> WRD\n"
             "# sakit: allow unconnected -- kept for the next release\n"
             "external OLD \"Old ward\"\n");
  program_run text = run_program("sakit", {"check", "pharmacy.sa"}, dir.path());
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(
      text.out,
      "pharmacy.sa:4:16: warning: external BIL \"Billing office\" has no flows [unconnected]\n"
      "0 errors, 1 warning\n");
  program_run json_run =
      run_program("sakit", {"check", "--format", "json", "pharmacy.sa"}, dir.path());
  nlohmann::json json = nlohmann::json::parse(json_run.out);
  EXPECT_EQ(json["warnings"], 1);
  ASSERT_EQ(json["findings"].size(), 2u);
  EXPECT_EQ(json["findings"][1]["object"], "OLD");
  EXPECT_EQ(json["findings"][1]["line"], 14);
  EXPECT_EQ(json["findings"][1]["suppressed"], true);
  EXPECT_EQ(json["findings"][1]["justification"], "kept for the next release");
  program_run sarif_run =
      run_program("sakit", {"check", "--format", "sarif", "pharmacy.sa"}, dir.path());
  nlohmann::json sarif = nlohmann::json::parse(sarif_run.out);
  auto allowed = sarif["runs"][0]["results"][1];
  EXPECT_EQ(allowed["suppressions"][0]["kind"], "inSource");
  EXPECT_EQ(allowed["suppressions"][0]["justification"], "kept for the next release");
  EXPECT_EQ(allowed["locations"][0]["physicalLocation"]["region"]["startColumn"], 14);

  // A diagram file names the object its allowance is for, and it allows
  // that object's finding only.
  write_file(dir.file("0.DFD"),
             "* sakit: allow unconnected E2 -- kept for the next release\n"
             "P1,Dispense,5000,4000,600\nE1,Ward,1000,1000,500,300\nE2,Old ward,9000,1000,500,300\n"
             "E3,New ward,9000,7000,500,300\n"
             "F1,drug order,E1,P1,0,0,0\nF2,drug,P1,E1,0,0,0\n");
  program_run file = run_program("sakit", {"check", "0"}, dir.path());
  EXPECT_EQ(file.out,
            "0.DFD:5: warning: external E3 \"New ward\" has no flows [unconnected]\n"
            "0 errors, 1 warning\n")
      << file.err;

  // A model with errors is checked no further.
  write_file(dir.file("broken.sa"), "diagram 0\nprocess one \"A\"\n");
  program_run broken = run_program("sakit", {"check", "broken.sa"}, dir.path());
  EXPECT_EQ(broken.status, 1);
  EXPECT_EQ(broken.err, "broken.sa:2:9: error: a process number is 0 to 255\n");
}

// After `sakit layout`, the folder's files name their model: a check in the
// folder reports at the model's lines (where vim's quickfix opens them),
// with every rule and the model's allowances, until the model is gone or a
// file was changed by hand.
TEST(SakitCheck, AFolderLaidOutFromAModelIsCheckedAtTheModel) {
  temp_dir dir;
  const std::string model =
      "diagram -1 \"Pharmacy context\"\n"
      "process 0 \"Pharmacy\"\n"
      "external WRD \"Ward\"\n"
      "flow \"drug order\" WRD -> 0\n"
      "flow \"drug\" 0 -> WRD\n"
      "diagram 0 \"Pharmacy\"\n"
      "external WRD \"Ward\"\n"
      "process 1 \"Dispense\"\n"
      "| Read each drug order and send the drug with its stock label.\n"
      "process 2 \"Restock\"\n"
      "| Count the shelves and write the shelf count.\n"
      "flow \"drug order\" WRD -> 1\n"
      "flow \"drug\" 1 -> WRD\n"
      "# sakit: allow unconnected -- kept for the next release\n"
      "external OLD \"Old ward\"\n"
      "# sakit: allow store-read-only -- no longer true\n"
      "store STK \"Stock\"\n"
      "flow \"ward note\" STK -> 2\n"
      "flow \"shelf count\" 2 -> STK\n";
  fs::create_directory(dir.file("model"));
  write_file(dir.file("model/pharmacy.sa"), model);
  write_file(dir.file("data.dct"),
             "drug order = drug + quantity.\ndrug = PRIMITIVE.\nquantity = PRIMITIVE.\n"
             "stock label = PRIMITIVE.\nward note = PRIMITIVE.\nshelf count = PRIMITIVE.\n"
             "Stock = ward note + shelf count.\n");
  ASSERT_EQ(run_program("sakit", {"layout", "model/pharmacy.sa"}, dir.path()).status, 0);
  EXPECT_TRUE(
      contains(read_file(dir.file("0.DFD")), "* Laid out by sakit from model/pharmacy.sa:"));
  const std::string expected =
      "model/pharmacy.sa:9:51: warning: the minispec of process 1 \"Dispense\" names \"stock "
      "label\", which no flow of the process carries [minispec-foreign-data]\n"
      "model/pharmacy.sa:11: warning: input \"ward note\" of process 2 \"Restock\" never "
      "appears in its minispec [minispec-input-unused]\n"
      "model/pharmacy.sa:16: warning: the allowance of store-read-only for STK matches no finding: "
      "remove it, or it hides the next real one [allow-unused]\n"
      "0 errors, 3 warnings\n";
  program_run by_name = run_program("sakit", {"check", "model/pharmacy.sa"}, dir.path());
  EXPECT_EQ(by_name.out, expected) << by_name.err;
  program_run folder = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(folder.out, expected) << folder.err;
  EXPECT_EQ(folder.err, "");

  // vim's quickfix, with its default error format, opens the model there.
  write_file(dir.file("errors.txt"), folder.out);
  program_run vim =
      run_command("/bin/sh",
                  {"-c",
                   "vim -u NONE -i NONE -N -es -q errors.txt "
                   "-c 'call writefile([expand(\"%\") . \":\" . line(\".\") . \":\" . col(\".\")], "
                   "\"where.txt\")' -c 'qa!' </dev/null"},
                  dir.path());
  EXPECT_EQ(read_file(dir.file("where.txt")), "model/pharmacy.sa:9:51\n") << vim.err;

  // The files carry the allowances: read alone, they allow the same.
  std::string drawing = read_file(dir.file("0.DFD"));
  EXPECT_TRUE(contains(drawing, "* sakit: allow unconnected E2 -- kept for the next release\n"))
      << drawing;

  // A file changed by hand: the files are read, and the command says why.
  write_file(dir.file("0.DFD"), drawing + "* checked by hand\n");
  program_run edited = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(edited.err,
            "sakit: 0.DFD was changed after sakit layout wrote it from model/pharmacy.sa; "
            "reading the files\n");
  EXPECT_TRUE(contains(edited.out, "0.MS2:1: warning: input \"ward note\"")) << edited.out;
  EXPECT_FALSE(contains(edited.out, "E2")) << edited.out;

  // The model gone: the same, once.
  write_file(dir.file("0.DFD"), drawing);
  fs::remove(dir.file("model/pharmacy.sa"));
  program_run gone = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(gone.err,
            "sakit: the diagram files were laid out from model/pharmacy.sa, which is not here; "
            "reading the files\n");
  EXPECT_TRUE(contains(gone.out, "0 errors, 3 warnings")) << gone.out;
}

// What the SARIF log says, Microsoft's SARIF Multitool finds valid and
// complete: no error and no warning of its own.
TEST(SakitCheck, TheSarifLogValidatesWithTheMultitool) {
  const char* multitool = std::getenv("SAKIT_SARIF_MULTITOOL");
  if (multitool == nullptr || *multitool == '\0') {
    GTEST_SKIP() << "SAKIT_SARIF_MULTITOOL is not set (scripts/test.sh installs it)";
  }
  temp_dir dir;
  copy_example(dir);
  write_file(dir.file("0#.DFD"), "* sakit: allow unconnected P1 -- a stub\nP1,Lonely,1,1,1\n");
  // And a model named by its absolute path (a bare absolute path is no
  // valid artifact URI).
  write_file(dir.file("m.sa"), "diagram 0\nprocess 1 \"Lonely\"\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"check", "--format", "sarif"},
        std::vector<std::string>{"check", "--format", "sarif", dir.file("m.sa")}}) {
    program_run sarif_run = run_program("sakit", args, dir.path());
    write_file(dir.file("findings.sarif"), sarif_run.out);
    program_run check = run_command(multitool, {"validate", "findings.sarif"}, dir.path());
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("1 files scanned"), std::string::npos) << check.out << check.err;
    EXPECT_EQ(check.out.find(": warning"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find(": error"), std::string::npos) << check.out;
  }
}

TEST(SakitCheck, ExitStatuses) {
  const char kClean[] =
      "P0,System,5000,4000,800\nE1,User,1000,1000,500,300\n"
      "F1,request,E1,P0,0,0,0\nF2,answer,P0,E1,0,0,0\n";
  temp_dir dir;
  write_file(dir.file("-.DFD"), kClean);
  write_file(dir.file("data.dct"),
             "request = PRIMITIVE.\nanswer = request + verdict.\nverdict = PRIMITIVE.\n");
  program_run clean = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "0 errors, 0 warnings\n");

  // Warnings alone pass; --disable leaves a rule out.
  write_file(dir.file("data.dct"), "request = PRIMITIVE.\n");
  program_run warned = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(warned.status, 0);
  EXPECT_EQ(warned.out,
            "-.DFD:4: warning: \"answer\" is not in the data dictionary [not-in-dictionary]\n"
            "0 errors, 1 warning\n");
  program_run disabled =
      run_program("sakit", {"check", "--disable", "not-in-dictionary,unconnected"}, dir.path());
  EXPECT_EQ(disabled.out, "0 errors, 0 warnings\n");

  // Without data.dct: one note, and the names are compared as they are.
  fs::remove(dir.file("data.dct"));
  program_run bare = run_program("sakit", {"check"}, dir.path());
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.err, "sakit: no data.dct here: the rules that need the dictionary are skipped\n");
  EXPECT_EQ(bare.out, "0 errors, 0 warnings\n");

  // Usage errors and a file that cannot be read: 2.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"check", "--format", "xml"},
                                             {"check", "--disable", "no-such-rule"},
                                             {"check", "--frobnicate"},
                                             {"frobnicate"},
                                             {}}) {
    program_run r = run_program("sakit", args, dir.path());
    EXPECT_EQ(r.status, 2) << args.size();
    EXPECT_NE(r.err.find("Usage: sakit"), std::string::npos) << r.err;
  }
  fs::create_symlink("/proc/self/mem", dir.file("0.DFD"));
  program_run unreadable = run_program("sakit", {"check", "--follow-links"}, dir.path());
  EXPECT_EQ(unreadable.status, 2);
  EXPECT_NE(unreadable.err.find("sakit: cannot read 0.DFD: Input/output error\n"),
            std::string::npos)
      << unreadable.err;
}

TEST(SakitCheck, HelpAndVersion) {
  temp_dir dir;
  program_run help = run_program("sakit", {"--help"}, dir.path());
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: sakit COMMAND", 0), 0u);
  program_run check_help = run_program("sakit", {"check", "--help"}, dir.path());
  EXPECT_EQ(check_help.status, 0);
  EXPECT_NE(check_help.out.find("  balance-missing-input   error   "), std::string::npos);
  program_run version = run_program("sakit", {"--version"}, dir.path());
  EXPECT_EQ(version.status, 0);
  // Whatever the version, it is one line of the form the SARIF log needs.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("sakit [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
}

}  // namespace
