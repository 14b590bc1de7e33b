// `sakit doc`: the analysis document read back with poppler and qpdf, as a
// reviewer's PDF reader would see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/pdf_links.h"
#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

const char kModel[] =
    "diagram -1 \"Licensing - context\"\n"
    "process 0 \"Licensing\"\n"
    "external APP \"Applicant\"\n"
    "flow \"caf\xC3\xA9 licence form\" APP -> 0\n"
    "flow \"licence\" 0 -> APP\n"
    "\n"
    "diagram 0 \"Licensing\"\n"
    "external APP \"Applicant\"\n"
    "process 1 \"Assess application\"\n"
    "process 2 \"Issue licence\"\n"
    "| Print the licence for the assessment and send it.\n"
    "store REG \"Register\"\n"
    "flow \"caf\xC3\xA9 licence form\" APP -> 1\n"
    "flow \"assessment\" 1 -> 2\n"
    "flow \"licence\" 2 -> APP\n"
    "flow \"assessment\" 2 -> REG\n"
    "\n"
    "diagram 0.1 \"Assess application\"\n"
    "boundary IN\n"
    "boundary OUT\n"
    "process 1 \"Check form\"\n"
    "| For each caf\xC3\xA9 licence form from Zo\xC3\xAB Ng or anyone:\n"
    "|   check it and pass on the assessment.\n"
    "flow \"caf\xC3\xA9 licence form\" IN -> 1\n"
    "flow \"assessment\" 1 -> OUT\n";

const char kDictionary[] =
    "caf\xC3\xA9 licence form = applicant name + premises.\n"
    "assessment = premises + verdict.\n"
    "licence = applicant name + premises + verdict.\n"
    "Register = { assessment }.\n"
    "applicant name = PRIMITIVE.\npremises = PRIMITIVE.\nverdict = PRIMITIVE.\n";

std::string page_text(const temp_dir& dir, int page) {
  std::string n = std::to_string(page);
  return run_command("pdftotext", {"-f", n, "-l", n, "doc.pdf", "-"}, dir.path()).out;
}

TEST(SakitDoc, TheWholeAnalysisInOneNavigablePdf) {
  temp_dir dir;
  write_file(dir.file("licensing.sa"), kModel);
  write_file(dir.file("data.dct"), kDictionary);
  program_run run = run_program("sakit", {"doc", "licensing.sa", "-o", "doc.pdf"}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;

  program_run info = run_command("pdfinfo", {"doc.pdf"}, dir.path());
  EXPECT_NE(info.out.find("Title:           Licensing\n"), std::string::npos) << info.out;
  // Title, contents, three diagrams, two pages of minispecs, the
  // dictionary, the findings.
  EXPECT_NE(info.out.find("Pages:           9\n"), std::string::npos) << info.out;

  // Everything present, in leveled order, accented names whole.
  std::string text = run_command("pdftotext", {"doc.pdf", "-"}, dir.path()).out;
  std::size_t at = 0;
  for (const char* part :
       {"Licensing", "3 diagrams", "Contents", "Context diagram Licensing - context",
        "Minispec 2 Issue licence", "Data dictionary", "Licensing - context", "Minispec 2",
        "Print the licence", "Assess application", "Minispec 0.1.1 Check form",
        "For each caf\xC3\xA9 licence form from Zo\xC3\xAB Ng or anyone:", "Data dictionary",
        "caf\xC3\xA9 licence form", "verdict", "Findings of sakit check"}) {
    std::size_t found = text.find(part, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << part;
    if (found != std::string::npos) at = found;
  }

  // The outline nests by level and leads to the right pages.
  std::vector<outline_item> outline = pdf_outline(dir.file("doc.pdf"));
  std::vector<std::string> shown;
  for (const outline_item& item : outline) {
    shown.push_back(std::to_string(item.depth) + " " + item.title + " " +
                    std::to_string(item.page));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "0 Context diagram  Licensing - context 3", "1 Diagram 0  Licensing 4",
                       "2 Minispec 2  Issue licence 5", "2 Diagram 0.1  Assess application 6",
                       "3 Minispec 0.1.1  Check form 7", "0 Data dictionary 8",
                       "0 Findings of sakit check 9"}));
  EXPECT_NE(page_text(dir, 6).find("0.1\nAssess application"), std::string::npos);
  EXPECT_NE(page_text(dir, 7).find("Minispec 0.1.1"), std::string::npos);

  // Links: the contents to every part; process 0 to diagram 0, process 1 to
  // its child 0.1 and process 2 to its minispec; each child page up to its
  // parent; a flow's name to the dictionary; an entry to where it is used;
  // a finding to its diagram.
  std::string links = pdf_links(dir.file("doc.pdf"));
  for (const char* link :
       {"2->3 ", "2->4 ", "2->5 ", "2->6 ", "2->7 ", "2->8 ", "2->9 ", "3->4 ", "4->6 ", "4->5 ",
        "4->3 ", "6->4 ", "4->8 ", "6->8 ", "8->3 ", "8->4 ", "8->6 ", "9->4 "}) {
    EXPECT_NE(links.find(link), std::string::npos) << link << " in " << links;
  }

  // The same files give the same bytes.
  std::string first = read_file(dir.file("doc.pdf"));
  ASSERT_EQ(run_program("sakit", {"doc", "licensing.sa", "-o", "again.pdf"}, dir.path()).status, 0);
  EXPECT_TRUE(first == read_file(dir.file("again.pdf")));
}

// Both examples (a folder of diagram files with minispec files, and a
// model) and a gallery project give a sound PDF with every diagram in its
// outline.
TEST(SakitDoc, TheExamplesAndAGalleryProject) {
  namespace fs = std::filesystem;
  const struct {
    std::string folder;
    std::vector<std::string> arguments;
    int diagrams;
  } projects[] = {{source_dir() + "/examples/orders", {}, 5},
                  {source_dir() + "/examples/library", {"library.sa"}, 2},
                  {source_dir() + "/tests/fixtures/gallery", {"payroll.sa"}, 0}};
  for (const auto& project : projects) {
    temp_dir dir;
    for (const auto& e : fs::directory_iterator(project.folder)) {
      if (e.is_regular_file()) fs::copy_file(e.path(), dir.file(e.path().filename().string()));
    }
    std::vector<std::string> args{"doc", "-o", "doc.pdf"};
    args.insert(args.end(), project.arguments.begin(), project.arguments.end());
    program_run run = run_program("sakit", args, dir.path());
    ASSERT_EQ(run.status, 0) << project.folder << run.err;
    program_run check = run_command("qpdf", {"--check", "doc.pdf"}, dir.path());
    EXPECT_EQ(check.status, 0) << project.folder << check.out << check.err;
    int diagrams = 0;
    for (const outline_item& item : pdf_outline(dir.file("doc.pdf"))) {
      diagrams += item.title.rfind("Diagram ", 0) == 0 || item.title.rfind("Context", 0) == 0;
      EXPECT_GT(item.page, 0) << item.title;
    }
    if (project.diagrams > 0) {
      EXPECT_EQ(diagrams, project.diagrams) << project.folder;
    }
    EXPECT_GT(diagrams, 0) << project.folder;
  }
}

}  // namespace
