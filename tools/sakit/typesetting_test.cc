// The analysis document typeset in parts: the parts join into the document
// one part would give, and the names on its drawings are measured as their
// face's metrics say.
#include "tools/sakit/typesetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/layout/graphviz_leaks.h"
#include "sa/project/project.h"
#include "testing/pdf_links.h"
#include "testing/run_program.h"
#include "testing/test_files.h"
#include "tools/sakit/analysis_document.h"
#include "tools/sakit/model_input.h"

// The test lays diagrams out with Graphviz.
extern "C" const char* __lsan_default_suppressions() { return kGraphvizLeakSuppressions; }

namespace {

const char kModel[] =
    "diagram -1 \"Orders - context\"\n"
    "process 0 \"Orders\"\n"
    "external C \"Customer\"\n"
    "flow \"order\" C -> 0\n"
    "flow \"invoice\" 0 -> C\n"
    "\n"
    "diagram 0 \"Orders\"\n"
    "external C \"Customer\"\n"
    "process 1 \"Take order\"\n"
    "process 2 \"Bill customer\"\n"
    "| Price each accepted order and send the invoice.\n"
    "flow \"order\" C -> 1\n"
    "flow \"accepted order\" 1 -> 2\n"
    "flow \"invoice\" 2 -> C\n"
    "\n"
    "diagram 0.1 \"Take order\"\n"
    "boundary IN\n"
    "boundary OUT\n"
    "process 1 \"Check order\"\n"
    "| Accept the order when its items are in the catalogue.\n"
    "flow \"order\" IN -> 1\n"
    "flow \"accepted order\" 1 -> OUT\n";

const char kDictionary[] =
    "order = customer + { item }.\n"
    "accepted order = order.\n"
    "invoice = customer + total.\n"
    "customer = PRIMITIVE.\nitem = PRIMITIVE.\ntotal = PRIMITIVE.\n";

analysis_pages orders_document() {
  project p;
  outcome loaded = load_model_as_project("orders.sa", {}, true, p);
  EXPECT_TRUE(loaded.goes_on());
  document_settings settings;
  settings.title = "Orders";
  settings.date = "1 March 2026";
  settings.prologue = read_file(source_dir() + "/tools/tolvex/tolvex.ps");
  analysis_pages document = analysis_document(p, {}, settings);
  free_chains();
  return document;
}

std::string pdf_text(const std::string& file) {
  return run_command("pdftotext", {"-layout", file, "-"}, ".").out;
}

TEST(Typesetting, PartsJoinIntoTheDocumentOnePartGives) {
  scoped_temp_cwd cwd;
  write_file("orders.sa", kModel);
  write_file("data.dct", kDictionary);
  analysis_pages document = orders_document();
  ASSERT_EQ(document.pages.size(), 8u);  // title, contents, 3 diagrams, 2 of minispecs, dictionary

  std::string whole, parted;
  ASSERT_EQ(typeset_pdf(document, 0, whole, 400).status, 0);
  // A part for each drawn page: the title page and each diagram apart,
  // the pages of text between them.
  ASSERT_EQ(typeset_pdf(document, 0, parted, 1).status, 0);
  write_file("whole.pdf", whole);
  write_file("parted.pdf", parted);
  EXPECT_EQ(run_command("qpdf", {"--check", "parted.pdf"}, ".").status, 0);

  std::string links = pdf_links("whole.pdf");
  EXPECT_EQ(pdf_links("parted.pdf"), links);
  // Across parts: diagram 0 (page 4) to its child and its minispec, the
  // child up to its parent, the contents to every diagram.
  for (const char* link : {"4->6 ", "4->5 ", "6->4 ", "2->3 ", "2->4 ", "2->6 ", "8->6 "}) {
    EXPECT_NE(links.find(link), std::string::npos) << link << " in " << links;
  }
  std::vector<std::string> outline, parted_outline;
  for (const outline_item& i : pdf_outline("whole.pdf")) {
    outline.push_back(std::to_string(i.depth) + " " + i.title + " " + std::to_string(i.page));
  }
  for (const outline_item& i : pdf_outline("parted.pdf")) {
    parted_outline.push_back(std::to_string(i.depth) + " " + i.title + " " +
                             std::to_string(i.page));
  }
  EXPECT_EQ(parted_outline, outline);
  EXPECT_EQ(outline.size(), 6u);
  std::string text = pdf_text("whole.pdf");
  EXPECT_NE(text.find("Price each accepted order"), std::string::npos) << text;
  EXPECT_EQ(pdf_text("parted.pdf"), text);

  std::string again;
  ASSERT_EQ(typeset_pdf(document, 0, again, 1).status, 0);
  EXPECT_TRUE(again == parted);
}

// A name's width on a drawing is the sum of its glyphs' widths in
// Helvetica's metrics (1000 units an em) at the drawing's size of 169.5,
// whatever the device: the document measures the names' face itself.
TEST(Typesetting, NamesAreMeasuredAsTheirFacesMetricsSay) {
  scoped_temp_cwd cwd;
  write_file("orders.sa", kModel);
  write_file("data.dct", kDictionary);
  analysis_pages document = orders_document();
  write_file("measure.ps", document.head +
                               "namefont 169.5 scalefont setfont (Process 12) stringwidth pop =\n"
                               "namefont 84.75 scalefont setfont (Wait-list) stringwidth pop =\n" +
                               document.tail);
  // P r o c e s s, space, 1 2: 667+333+556+500+556+500+500+278+556+556;
  // W a i t - l i s t with the hyphen at 45: 944+556+222+278+333+222+222+500+278.
  const double expected[] = {5002 * 0.1695, 3555 * 0.08475};
  for (const char* device : {"-sDEVICE=pdfwrite", "-sDEVICE=nullpage"}) {
    program_run run = run_command(
        "gs",
        {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", device, "-sOutputFile=/dev/null", "measure.ps"},
        ".");
    ASSERT_EQ(run.status, 0) << run.err;
    double first = 0, second = 0;
    ASSERT_EQ(std::sscanf(run.out.c_str(), "%lf %lf", &first, &second), 2) << run.out;
    EXPECT_NEAR(first, expected[0], 0.01) << device;
    EXPECT_NEAR(second, expected[1], 0.01) << device;
  }
}

}  // namespace
