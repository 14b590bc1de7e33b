// TOLVEX as a user runs it: diagram files in a fresh directory, the document
// compared byte for byte (the creation date masked), and every document it
// writes interpreted by Ghostscript, the kit's stand-in for a printer.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "testing/pdf_links.h"
#include "testing/run_program.h"

namespace fs = std::filesystem;

namespace {

const char kDiagram[] =
    "T,Orders (new\n"
    "P1,P,100,100,50\n"
    "E2,C,500,100,80,40\n"
    "S3,Orders,800,300,600,30,0\n"
    "R1,300,500\n"
    "F4,orders,P1,E2,0,0,0\n"
    "F5,back,E2,R1,1,0,0\n"
    "C6,trigger,R1,S3,2,0,0\n"
    "D1,Note (a),600,700\n";

const char kPrologue[] = "% a test prologue\n";

const char kNotice[] =
    "% TOLVEX: data flow diagrams in PostScript, from the sakit kit\n"
    "%                                    sakit structured-analysis kit\n"
    "%                                    1 Diagram Road, Leveltown\n";

std::string header(const char* box, const char* orientation) {
  return std::string(
             "%!PS-Adobe-2.0\n%%DocumentFonts: Helvetica\n%%Title: TOLVEX output\n"
             "%%Creator: Pellinor Software Group TOLVEX program\n"
             "%%CreationDate: DATE\n%%BoundingBox: 0 0 612 ") +
         box + "\n%%EndComments\n/PORTRAIT 1 def\n/LANDSCAPE 0 def\t % Definitions\n" +
         "/orientation " + orientation + " def\n" + kNotice + "save\n" + kPrologue;
}

const char kFrame[] =
    "% Frame\n0 0 moveto    \t\t\t% Begin UL\n0 -8000 rlineto\t\t\t% Goto LL\n"
    "11000 0 rlineto\t\t\t% Goto LR\n0 8000  rlineto\t\t\t% Goto UR\n"
    "closepath stroke \t\t% finish it up\n% End of frame\n\n";
const char kPageEnd[] = "\ngsave showpage grestore\t\t% Save the CTM\n\n";
const char kTrailer[] = "\n%%Trailer\n\n% TOLVEX Epilogue\nrestore\n\x04";

std::string captions(const std::string& number, const std::string& title) {
  return "\n% DFD number: line center is 5500 -8000 myscale sub\n[(" + number +
         ")] 5500 -8000 myscale sub placetext\n"
         "\n% Title:      line center is 5500 -8000 2*myscale sub\n[(" +
         title + ")] 5500 -8000 myscale 2 mul sub placetext\n";
}

// The page of kDiagram, worked out from the drawing rules by hand.
const std::string kPage =
    captions("0", "Orders \\(new") +
    "\n% Processes:  Make it one line of text for now\n"
    "%              Number Name Radius Xcenter Ycenter\n"
    "(.1) [() (P)] 50 100 100 doProcess\n"
    "% Externals: Name Xcenter Ycenter Xheight Ywidth\n"
    "[(C)] 500 100 80 40 doExternal\n"
    "% Stores: Name Xcenter Ycenter Xheight Ywidth DoubleLine?\n"
    "[(Orders)] 800 300 600 30 1 doFile\n"
    "\n% Data Flows: [[X1 Y1] ... [Xm Ym]] Xn Yn Name Arrows? \n"
    "[ \n  [ 149 99 ]\n  [ 420 100 ]\n] 300 100 [(orders)] 1 doFlow\n"
    "[ \n  [ 500 140 ]\n  [ 300 500 ]\n] 400 300 [(back)] 2 doFlow\n"
    "\n% Control Flows: [[X1 Y1] ... [Xm Ym]] Xn Yn Name Arrows? \n"
    "[ \n  [ 300 500 ]\n  [ 800 330 ]\n] 550 400 [(trigger)] 0 doControlFlow\n"
    "\n% Descriptive Text: (text) xleft yleft \n"
    "[(Note \\(a\\))] 600 700 doDescription\n";

const char kNoticeOnStderr[] =
    "TOLVEX: PostScript for data flow diagrams, Version 1.05 Release 1\n"
    "                                   part of sakit, the structured-analysis kit\n"
    "                                   diagrams in, one document out\n";

// The document with its creation date replaced by DATE, after checking that
// the date has the 24-character form.
std::string masked(const std::string& document) {
  static const std::regex date(
      "%%CreationDate: [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} "
      "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n");
  std::smatch m;
  if (!std::regex_search(document, m, date)) return document;
  return m.prefix().str() + "%%CreationDate: DATE\n" + m.suffix().str();
}

class Tolvex : public ::testing::Test {
 protected:
  void copy_example() {
    for (const auto& entry : fs::directory_iterator(source_dir() + "/examples/orders")) {
      fs::copy_file(entry.path(), dir_.file(entry.path().filename().string()),
                    fs::copy_options::overwrite_existing);
    }
  }
  void SetUp() override {
    write_file(dir_.file("0.DFD"), kDiagram);
    write_file(dir_.file("mini.ps"), kPrologue);
  }
  program_run run(const std::vector<std::string>& args) {
    return run_program("tolvex", args, dir_.path());
  }
  // Checks the document with the kit's real prologue through Ghostscript.
  void expect_printable(const std::vector<std::string>& args) {
    program_run r = run(args);
    write_file(dir_.file("check.ps"), r.out);
    std::string messages;
    EXPECT_TRUE(ghostscript_accepts(dir_.file("check.ps"), &messages)) << messages;
  }
  temp_dir dir_;
};

TEST_F(Tolvex, WritesTheDocumentExactly) {
  program_run r = run({"-imini.ps", "0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoticeOnStderr);
  EXPECT_EQ(masked(r.out), header("792", "LANDSCAPE") + kFrame + kPage + kPageEnd + kTrailer);
  expect_printable({"0"});
}

TEST_F(Tolvex, PortraitAndCopies) {
  program_run portrait = run({"-r", "-i", "mini.ps", "-c3", "0"});
  EXPECT_EQ(masked(portrait.out),
            header("492", "PORTRAIT") + "/#copies 3 def\t\t% Set number of copies per page\n" +
                kFrame + kPage + kPageEnd + "/#copies 1 def\t\t% Set number of copies per page\n" +
                kTrailer);
  program_run twice = run({"-r", "-R", "-c0", "-imini.ps", "0"});
  EXPECT_EQ(masked(twice.out), header("792", "LANDSCAPE") + kFrame + kPage + kPageEnd + kTrailer);
  expect_printable({"-r", "-c3", "0"});
}

TEST_F(Tolvex, UsageTexts) {
  const std::string usage =
      "Usage: \n TOLVEX [-cNNN] [-foutput_file] [-h] [-r] [-w] DFD_number[*] ...\n"
      "-c: Print NNN copies of each DFD\n"
      "-f: Redirect output to 'output_file' (e.g. 2.PS or COM1)\n"
      "-h: This help message\n-r: Rotate (Default is Landscape)\n"
      "-w: Wait between sending pages (Rarely useful)\n"
      "DFD_numbers are standard VUM format\n\nThis is TOLVEX version: Version 1.05 Release 1\n";
  const std::string abort = "TOLVEX aborting because of improper usage.\n\n";

  program_run none = run({});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, kNoticeOnStderr + abort + usage);

  program_run help = run({"-h", "0"});
  EXPECT_EQ(help.status, 1);
  EXPECT_EQ(help.out, usage);
  EXPECT_EQ(help.err, kNoticeOnStderr);

  for (const char* bad : {"-D", "-x", "-", "-f", "-i"}) {
    program_run r = run({bad});
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_EQ(r.err,
              kNoticeOnStderr + std::string("Illegal switch: |") + bad + "|\n" + abort + usage)
        << bad;
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(Tolvex, ArgumentsThatFindNothing) {
  program_run r = run({"0.7", "0", "-r"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNoticeOnStderr + std::string("Can't find DFD(s): 0.7! Skipping...\n"
                                                 "Can't find DFD(s): -r! Skipping...\n"));
  EXPECT_NE(r.out.find("%!PS-Adobe-2.0"), std::string::npos);

  program_run nothing = run({"0.9*", "x"});
  EXPECT_EQ(nothing.status, 0);
  EXPECT_EQ(nothing.out, "");

  write_file(dir_.file("out.ps"), "old contents\n");
  program_run to_file = run({"-f", "out.ps", "0.9"});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(read_file(dir_.file("out.ps")), "");

  program_run unwritable = run({"-fno/such/dir/out.ps", "0"});
  EXPECT_EQ(unwritable.status, 255);
  EXPECT_EQ(unwritable.err,
            kNoticeOnStderr + std::string("Can't open output file no/such/dir/out.ps!\n"));
}

TEST_F(Tolvex, DiagramsWithProblemsGetNoPage) {
  write_file(dir_.file("01.DFD"), "P1,a,1,1,1\nP1,b,1,1,1\n");           // duplicate
  write_file(dir_.file("02.DFD"), "P1,a,1,1,1\nP1,b,1,1\nT,Skipped\n");  // skipped line only
  program_run r = run({"-imini.ps", "0*"});
  EXPECT_EQ(r.status, 0);
  std::string doc = masked(r.out);
  std::size_t frames = 0;
  for (std::size_t at = doc.find("% Frame\n"); at != std::string::npos;
       at = doc.find("% Frame\n", at + 1)) {
    ++frames;
  }
  EXPECT_EQ(frames, 2u);  // 0 and 0.2
  EXPECT_NE(doc.find(captions("0.2", "Skipped")), std::string::npos);
  EXPECT_EQ(doc.find("0.1"), std::string::npos);
  expect_printable({"0*"});
}

TEST_F(Tolvex, WaitsBetweenDiagramsOfOneListOnly) {
  write_file(dir_.file("01.DFD"), "P1,a,100,100,50\n");
  write_file(dir_.file("02.DFD"), "P1,b,100,100,50\n");
  const std::string prompt = "Between diagrams: Strike any key to continue...Continuing.\n";
  program_run star = run({"-w", "-imini.ps", "0*"});
  EXPECT_EQ(star.err, kNoticeOnStderr + prompt + prompt);
  program_run separate = run({"-w", "-imini.ps", "0", "0.1"});
  EXPECT_EQ(separate.err, kNoticeOnStderr);
}

TEST_F(Tolvex, DebugReportsMemoryBetweenTheDocumentLines) {
  program_run r = run({"-d", "-imini.ps", "0"});
  std::regex report("Memory available: [0-9]+\n");
  auto begin = std::sregex_iterator(r.out.begin(), r.out.end(), report);
  EXPECT_EQ(std::distance(begin, std::sregex_iterator()), 2);
  EXPECT_LT(r.out.find("Memory available"), r.out.find("% Frame"));
}

TEST_F(Tolvex, FindsItsPrologue) {
  // Neither here nor in ZEL nor beside the program: nothing is written.
  program_run missing = run({"-i", "nowhere.ps", "0"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            kNoticeOnStderr + std::string("Can't open prologue file nowhere.ps!  Aborting.\n"));

  // In the directory named by ZEL.
  fs::create_directory(dir_.file("zel"));
  write_file(dir_.file("zel/other.ps"), "% from ZEL\n");
  program_run zel = run_command(bin_dir() + "/tolvex", {"-i", "other.ps", "0"}, dir_.path(), "",
                                {"ZEL=" + dir_.file("zel") + "/"});
  EXPECT_NE(zel.out.find("save\n% from ZEL\n% Frame"), std::string::npos);
  // The current directory comes first.
  write_file(dir_.file("other.ps"), "% from here\n");
  program_run here = run_command(bin_dir() + "/tolvex", {"-i", "other.ps", "0"}, dir_.path(), "",
                                 {"ZEL=" + dir_.file("zel")});
  EXPECT_NE(here.out.find("save\n% from here\n% Frame"), std::string::npos);

  // An installed tree: bin/tolvex finds share/sakit/tolvex.ps wherever it is.
  fs::create_directories(dir_.file("kit/bin"));
  fs::create_directories(dir_.file("kit/share/sakit"));
  fs::copy_file(bin_dir() + "/tolvex", dir_.file("kit/bin/tolvex"));
  fs::copy_file(source_dir() + "/tools/tolvex/tolvex.ps", dir_.file("kit/share/sakit/tolvex.ps"));
  program_run installed = run_command(dir_.file("kit/bin/tolvex"), {"0"}, dir_.path());
  EXPECT_EQ(installed.status, 0);
  EXPECT_NE(installed.out.find("/doProcess"), std::string::npos);

  // Called through a link by its full path (/usr/local/bin/tolvex to the
  // installed tree), it still finds the tree's prologue.
  fs::create_directories(dir_.file("local/bin"));
  fs::create_symlink(dir_.file("kit/bin/tolvex"), dir_.file("local/bin/tolvex"));
  program_run linked = run_command(dir_.file("local/bin/tolvex"), {"0"}, dir_.path());
  EXPECT_EQ(linked.status, 0) << linked.err;
  EXPECT_NE(linked.out.find("/doProcess"), std::string::npos);
}

// Ghostscript grows a full dictionary silently; a Level-1 printer stops the
// job with dictfull. This wrapper makes Ghostscript as strict: every
// dictionary remembers the size it was made with, and `end` fails with
// dictfull when it holds more. It also counts the filled arrowheads.
const char kStrictDictionaries[] =
    "/strict.sizes 200 dict def\n"
    "/strict.dict /dict load def\n"
    "/strict.end /end load def\n"
    "/dict { dup strict.dict dup 3 -1 roll strict.sizes 3 1 roll put } def\n"
    "/end {\n"
    "  strict.sizes currentdict known {\n"
    "    currentdict length strict.sizes currentdict get gt {\n"
    "      (dictfull in a prologue procedure) = flush errordict /dictfull get exec\n"
    "    } if\n"
    "  } if\n"
    "  strict.end\n"
    "} def\n"
    "/fills 0 def\n"
    "/fill { /fills fills 1 add store systemdict /fill get exec } def\n"
    "/LANDSCAPE 0 def /PORTRAIT 1 def /orientation LANDSCAPE def\n";

// Every drawing procedure with every variant it has: a name too tall for its
// circle, a low store, the captions of a page and the document's end that
// hands the PDF navigation over (with a pdfmark that takes it, so it runs).
const char kEveryProcedure[] =
    "[(0)] 5500 -8320 placetext [(Caf\351 \374ber)] 5500 -8640 placetext\n"
    "(.1) [(Validate) (customer) (order)] 300 1000 1000 doProcess\n"
    "(.2) [(Validate) (customer) (order) (now) (please)] 300 2000 1000 doProcess\n"
    "[(Customer)] 3000 1000 300 200 doExternal\n"
    "[(Orders)] 500 200 150 30 0 doFile [(Orders)] 500 900 150 30 1 doFile\n"
    "[(Orders)] 500 1600 150 30 2 doFile [(Orders)] 500 2300 150 30 3 doFile\n"
    "[[100 100] [900 100]] 500 100 [(a)] 0 doFlow\n"
    "[[100 100] [900 100]] 500 100 [(a)] 1 doFlow\n"
    "[[100 100] [900 100]] 500 100 [(a)] 2 doFlow\n"
    "[[100 100] [500 500] [900 100]] 500 100 [(a)] 3 doControlFlow\n"
    "[(note) (two lines)] 100 7000 doDescription\n"
    "[(0.1)] 5500 -8320 placetext [(Child)] 5500 -8640 placetext\n"
    "(.1) [(Grandchild)] 400 1000 3000 doProcess\n"
    "8 dict begin nav.finish end\n";

TEST_F(Tolvex, PrologueProceduresStayWithinTheirDictionaries) {
  std::string prologue = read_file(source_dir() + "/tools/tolvex/tolvex.ps");
  write_file(dir_.file("strict.ps"), std::string(kStrictDictionaries) +
                                         "/pdfmark { cleartomark } def\n" + prologue +
                                         kEveryProcedure + "fills =\n");
  program_run gs = run_command(
      "gs", {"-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "strict.ps"}, dir_.path());
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
  // One head, one head, two heads; a white ground under each flow's name;
  // the "up" marks of pages 0 and 0.1 (a parent may come later).
  EXPECT_EQ(gs.out, "10\n");

  // The wrapper itself catches a procedure that outgrows its dictionary.
  write_file(dir_.file("overfull.ps"), std::string(kStrictDictionaries) +
                                           "/bad { 1 dict begin /a 1 def /b 2 def end } def bad\n");
  program_run bad = run_command(
      "gs", {"-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "overfull.ps"}, dir_.path());
  EXPECT_NE(bad.status, 0);
  EXPECT_NE((bad.out + bad.err).find("dictfull"), std::string::npos) << bad.out << bad.err;
}

// A route point exactly on the outline makes the last segment of zero
// length; the head then points along the segment before it.
TEST_F(Tolvex, ArrowheadsSurviveASegmentOfZeroLength) {
  std::string prologue = read_file(source_dir() + "/tools/tolvex/tolvex.ps");
  write_file(dir_.file("heads.ps"), std::string(kStrictDictionaries) + prologue +
                                        "[[100 100] [900 100] [900 100]] 500 100 [()] 1 doFlow\n"
                                        "[[100 100] [100 100] [900 100]] 500 100 [()] 2 doFlow\n"
                                        "[[100 100] [100 100]] 500 100 [()] 3 doFlow\n"
                                        "fills =\n");
  program_run gs = run_command(
      "gs", {"-q", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "heads.ps"}, dir_.path());
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
  EXPECT_EQ(gs.out, "2\n");  // no head where the flow has no length at all
}

// A Latin-1 name is drawn whole (the font is encoded ISO 8859-1), as
// Ghostscript's text extraction reads the page back; the letters are measured
// as their base letters, so the name splits where its ASCII twin would.
TEST_F(Tolvex, Latin1NamesAreDrawnWhole) {
  write_file(dir_.file("0.DFD"),
             "P1,caf\xE9 licence form,3000,3000,800\nE1,Zo\xEB Ng,8000,3000,1200,500\n"
             "F1,cr\xE8me order,E1,P1,0,0,0\n");
  program_run r = run({"-f", "latin.ps", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string document = read_file(dir_.file("latin.ps"));
  EXPECT_NE(document.find("[(caf\xE9 licence ) (form)] 800 3000 3000 doProcess"),
            std::string::npos);
  program_run text = run_command(
      "gs",
      {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", "latin.ps"},
      dir_.path());
  EXPECT_EQ(text.status, 0) << text.err;
  for (const char* name : {"caf\xC3\xA9 licence", "Zo\xC3\xAB Ng", "cr\xC3\xA8me order"}) {
    EXPECT_NE(text.out.find(name), std::string::npos) << name << "\n" << text.out;
  }
}

// A printer knows no pdfmark: the prologue's guard defines it away and notes
// nothing for the PDF. Here `where` finds no pdfmark, as on a printer, and a
// call that got past the guard would stop the job.
TEST_F(Tolvex, PrintersNeverReachPdfmark) {
  copy_example();
  write_file(dir_.file("printer.ps"),
             "/where { dup /pdfmark eq { pop false } { systemdict /where get exec } ifelse } def\n"
             "/pdfmark { pdfmark_reached_the_printer } def\n");
  program_run doc = run({"-f", "orders.ps", "-1*"});
  ASSERT_EQ(doc.status, 0);
  program_run gs = run_command(
      "gs",
      {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", "printer.ps", "orders.ps"},
      dir_.path());
  EXPECT_EQ(gs.status, 0) << gs.out << gs.err;
  EXPECT_EQ(gs.out + gs.err, "");
}

// Turned into PDF, the document reads like a leveled model: an outline of
// the diagrams nested by level, each process with a child diagram a link to
// its page, each child page a link up to its parent's.
TEST_F(Tolvex, PdfPagesNavigateTheLevels) {
  copy_example();
  ASSERT_EQ(run({"-f", "orders.ps", "-1*"}).status, 0);
  program_run pdf = run_command("gs",
                                {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                 "-sOutputFile=orders.pdf", "orders.ps"},
                                dir_.path());
  ASSERT_EQ(pdf.status, 0) << pdf.out << pdf.err;
  program_run json = run_command("qpdf", {"--json=2", "orders.pdf"}, dir_.path());
  ASSERT_EQ(json.status, 0) << json.err;
  nlohmann::json doc = nlohmann::json::parse(json.out);
  std::string outline;
  std::function<void(const nlohmann::json&, int)> walk = [&](const nlohmann::json& entries,
                                                             int depth) {
    for (const auto& e : entries) {
      outline += std::string(2 * depth, ' ') + e["title"].get<std::string>() + " p" +
                 std::to_string(e["destpageposfrom1"].get<int>()) + "\n";
      walk(e["kids"], depth + 1);
    }
  };
  walk(doc["outlines"], 0);
  EXPECT_EQ(outline,
            "-1 Order processing - context p1\n"
            "  0 Order processing p2\n"
            "    0.1 Receive order p3\n"
            "    0.3 Ship order p4\n"
            "      0.3.1 Pick items p5\n");
  // -1: process 0 down to 0; 0: up, process 1 to 0.1, process 3 to 0.3;
  // 0.1 and 0.3 up to 0, 0.3 also down to 0.3.1; 0.3.1 up.
  EXPECT_EQ(pdf_links(dir_.file("orders.pdf")), "1->2 2->1 2->3 2->4 3->2 4->2 4->5 5->4 ");

  // A child printed before its parent links forward to it; a page whose
  // parent is not in the document links nowhere.
  ASSERT_EQ(run({"-f", "later.ps", "0.3.1", "0.3", "0.1"}).status, 0);
  ASSERT_EQ(run_command("gs",
                        {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                         "-sOutputFile=later.pdf", "later.ps"},
                        dir_.path())
                .status,
            0);
  EXPECT_EQ(pdf_links(dir_.file("later.pdf")), "1->2 2->1 ");
}

TEST_F(Tolvex, TitlesCannotBreakOrInjectIntoTheDocument) {
  write_file(dir_.file("0.DFD"), "T,x) show (injected\\\nP1,(a)\\b,1000,1000,400\n");
  program_run r = run({"0"});
  EXPECT_NE(r.out.find("[(x\\) show \\(injected\\\\)] 5500"), std::string::npos);
  expect_printable({"0"});
  write_file(dir_.file("0.DFD"), "");
  expect_printable({"0"});  // an empty diagram is a page too
}

TEST_F(Tolvex, TheExampleProjectPrintsInBothOrientations) {
  for (const auto& entry : fs::directory_iterator(source_dir() + "/examples/orders")) {
    fs::copy_file(entry.path(), dir_.file(entry.path().filename().string()),
                  fs::copy_options::overwrite_existing);
  }
  expect_printable({"-1*"});
  expect_printable({"-r", "-c2", "-1*"});
}

}  // namespace
