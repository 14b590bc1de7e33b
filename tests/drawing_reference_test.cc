// The drawings as an analyst sees them: pages rendered by Ghostscript at a
// fixed resolution and compared with reference pictures kept beside the
// tests, so that a change to the prologue that alters a drawing is seen in
// review. With SAKIT_UPDATE_REFERENCES=1 the test writes the pictures anew
// (look at each before committing it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/png_image.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

// Every shape kind: long and short names, a name too tall for its circle
// and for its box, low stores (the classic low store S3,Orders,500,200,150,30,1
// among them), crossing flows, a bent flow, a control flow, a Latin-1 title.
const char kEveryShape[] =
    "T,Caf\xe9 \xfc"
    "ber alles: every shape\n"
    "P1,Validate customer order,1500,1500,300\n"
    "P2,Go,4500,1500,500\n"
    "E1,Customer with a rather long name,1500,4500,250,120\n"
    "E2,Bank,4500,4500,500,250\n"
    "S3,Orders,500,200,150,30,1\n"
    "S1,Orders,7500,1500,150,30,1\n"
    "S2,Archive of all old orders,7500,3500,900,100,0\n"
    "S4,Open store,7500,5500,600,150,2\n"
    "R1,6000,3000\n"
    "F1,order,E1,P1,0,0,0\n"
    "F2,crossing flow,P2,E1,0,0,0\n"
    "F3,another crossing,P1,E2,0,0,0\n"
    "F4,archived order,P1,S2,1,0,0,R1\n"
    "F5,order,P2,S1,0,0,-200\n"
    "C1,trigger,P2,S4,0,0,0\n"
    "D1,A description of the page,500,7500\n";

struct reference_page {
  const char* picture;  // in tests/reference/
  std::string project;  // "example" or a diagram text for 0.DFD
  const char* argument;
  int page;
};

void check_page(const reference_page& r) {
  SCOPED_TRACE(r.picture);
  temp_dir dir;
  if (r.project == "example") {
    for (const auto& e : fs::directory_iterator(source_dir() + "/examples/orders")) {
      fs::copy_file(e.path(), dir.file(e.path().filename().string()));
    }
  } else {
    write_file(dir.file("0.DFD"), r.project);
  }
  ASSERT_EQ(run_program("tolvex", {"-f", "doc.ps", r.argument}, dir.path()).status, 0);
  std::string page = std::to_string(r.page);
  program_run gs = run_command("gs",
                               {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r50",
                                "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-dFirstPage=" + page,
                                "-dLastPage=" + page, "-sOutputFile=page.png", "doc.ps"},
                               dir.path());
  ASSERT_EQ(gs.status, 0) << gs.err;
  std::string reference = source_dir() + "/tests/reference/" + r.picture;
  const char* update = std::getenv("SAKIT_UPDATE_REFERENCES");
  if (update && std::string(update) == "1")
    fs::copy_file(dir.file("page.png"), reference, fs::copy_options::overwrite_existing);
  grey_image drawn, expected;
  ASSERT_TRUE(read_png(dir.file("page.png"), drawn));
  ASSERT_TRUE(read_png(reference, expected)) << reference;
  // Ghostscript's versions may set a few pixels differently; a drawing that
  // changed differs in far more (one more circle: about 200 pixels of 230,000).
  EXPECT_LT(differing_share(drawn, expected), 0.0002);
}

TEST(Drawings, MatchTheirReferencePictures) {
  const reference_page pages[] = {
      {"orders-diagram-0.png", "example", "0", 1},
      {"orders-diagram-0.3.png", "example", "0.3", 1},
      {"every-shape.png", kEveryShape, "0", 1},
  };
  for (const auto& p : pages) check_page(p);
}

// The comparison itself sees a changed drawing.
TEST(Drawings, TheComparisonSeesAChange) {
  temp_dir dir;
  write_file(dir.file("0.DFD"), kEveryShape);
  ASSERT_EQ(run_program("tolvex", {"-f", "a.ps", "0"}, dir.path()).status, 0);
  write_file(dir.file("0.DFD"), std::string(kEveryShape) + "P3,One more,9500,6500,600\n");
  ASSERT_EQ(run_program("tolvex", {"-f", "b.ps", "0"}, dir.path()).status, 0);
  for (const char* doc : {"a", "b"}) {
    ASSERT_EQ(run_command("gs",
                          {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r50",
                           "-sOutputFile=" + std::string(doc) + ".png", std::string(doc) + ".ps"},
                          dir.path())
                  .status,
              0);
  }
  grey_image a, b;
  ASSERT_TRUE(read_png(dir.file("a.png"), a));
  ASSERT_TRUE(read_png(dir.file("b.png"), b));
  EXPECT_EQ(differing_share(a, a), 0.0);
  EXPECT_GT(differing_share(a, b), 0.0002);
}

}  // namespace
