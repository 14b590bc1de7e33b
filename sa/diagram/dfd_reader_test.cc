/*
 * Tests the diagram reader end to end. Each case reads a text into emptied lists with the error
 * and output streams captured, then compares the returned flags, the error text and a dump of the
 * lists with the expected ones. Most tests call dfd_state_reset first so the trace count and the
 * scale start afresh; the trace test reads a second time without it to show the count carrying on.
 * Memory handling is checked by failing one chosen allocation and by counting live blocks over
 * repeated reads. In every expected dump, each object takes one line and the title line comes
 * last.
 */
#include "sa/diagram/dfd_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sa/diagram/dfd_dump.h"
#include "sa/diagram/dfdutils.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"

namespace {

// What one read produced: the reader's flags, the captured error and output text, and the dump of
// the lists taken after the parse.
struct diagram_read {
  std::uint16_t flags;
  std::string err;
  std::string out;
  std::string dump;
};

// Reads `text` as a diagram file into empty lists, as a tool does: the
// diagram before is released, the trace count goes on.
diagram_read read_diagram_text(const std::string& text, int debug = 0) {
  // Lists and title are emptied here rather than through dfd_state_reset, so a test that reads
  // twice keeps its trace count while each diagram still starts empty.
  free_object_lists();
  std::memset(dfd_title, 0, sizeof dfd_title);
  debug_level = static_cast<std::int16_t>(debug);
  captured_streams streams;
  text_reader in(text);
  diagram_read r;
  r.flags = parse_dfd(in);
  // Both streams are read before dump_diagram runs, so err and out hold only what the parse
  // printed.
  r.err = streams.err();
  r.out = streams.out();
  r.dump = dump_diagram();
  debug_level_reset();
  return r;
}

// One table row: a label that is printed with any failed expectation, the file text, and the
// expected flags, error text and dump.
struct reader_case {
  const char* what;
  std::string text;
  std::uint16_t flags;
  std::string err;
  std::string dump;  // without the title line when the title is empty
};

void check(const reader_case& c) {
  // Resetting per row keeps rows independent: the trace count is back at 0 and the scale is the
  // kit's own.
  dfd_state_reset();
  diagram_read r = read_diagram_text(c.text);
  EXPECT_EQ(r.flags, c.flags) << c.what;
  EXPECT_EQ(r.err, c.err) << c.what;
  std::string dump = c.dump;
  // A dump always ends with a title line, so rows that expect no title get the empty one appended;
  // for example, an expected "" becomes "title ||\n".
  if (dump.find("title |") == std::string::npos) dump += "title ||\n";
  EXPECT_EQ(r.dump, dump) << c.what;
}

// Four objects that flow cases need as ends and route points: process P1, external E2, and route
// points R1 and R2. Their dump is the `listed` text in the duplicates test.
const char kObjects[] = "P1,p,1,1,1\nE2,e,1,1,1,1\nR1,5,5\nR2,6,6\n";

TEST(DiagramReader, ReadsEveryLineKind) {
  // Rows that read cleanly, apart from the over-long line. Name fields keep escaped commas and
  // trailing blanks, lose leading blanks and are cut to 63 characters; CR LF ends lines, and
  // Ctrl-Z ends the file.
  const reader_case cases[] = {
      {"empty file", "", 0, "", ""},
      {"every kind",
       "T,Order entry\nP1,Enter order,120,340,50\nE2,Customer,20,30,80,40\n"
       "S3,Orders,500,200,150,30,1\nR1,300,250\nB1,0,400\nF4,order,E2,P1,0,10,-5,R1\n"
       "C5,trigger,P1,S3,1,0,0\nD1,Orders arrive daily,600,700\n",
       0, "",
       "P1 |Enter order| (120,340) r=50\nE2 |Customer| (20,30) 80x40\n"
       "S3 |Orders| (500,200) 150x30 double=1\nB1 (0,400)\nR1 (300,250)\n"
       "F4 |order| E2->P1 bi=0 off=(10,-5) route=1 R1\nC5 |trigger| P1->S3 bi=1 off=(0,0) route=0\n"
       "D1 |Orders arrive daily| (600,700)\ntitle |Order entry|\n"},
      {"escaped comma and kept trailing blank", "P1,A\\,B,10,20,30\nP2,  Two words ,10,20,30\n", 0,
       "", "P1 |A,B| (10,20) r=30\nP2 |Two words | (10,20) r=30\n"},
      {"long name keeps 63 characters", "P1," + std::string(70, 'n') + ",1,2,3\n", 0, "",
       "P1 |" + std::string(63, 'n') + "| (1,2) r=3\n"},
      {"comment after a complete line", "P1,Name,10,20,30 * comment\n", 0, "",
       "P1 |Name| (10,20) r=30\n"},
      {"scale: negative coordinates move up by one, offsets stay",
       "P1,N,-3,5,5\nF1,f,P1,P1,0,-3,-3\n", 0, "",
       "P1 |N| (-2,5) r=5\nF1 |f| P1->P1 bi=0 off=(-3,-3) route=0\n"},
      {"bidirectional keeps 8 bits", "P1,p,1,1,1\nF1,a,P1,P1,257,0,0\nF2,b,P1,P1,256,0,0\n", 0, "",
       "P1 |p| (1,1) r=1\nF1 |a| P1->P1 bi=1 off=(0,0) route=0\nF2 |b| P1->P1 bi=0 off=(0,0) "
       "route=0\n"},
      {"numbers wrap to 16 bits", "P1,A,1234567890123456789012345678901234567890,2,3\n", 0, "",
       "P1 |A| (2770,2) r=3\n"},
      {"long line keeps 256 characters", "D1,text,1,2" + std::string(290, ' ') + "junk\nP1,x,1,2\n",
       DFD_SKIPPED_LINE,
       "syntax error: Near line 3 in Process definition: Expected Comma, got End of line\n",
       "D1 |text| (1,2)\n"},
      {"last line without a line feed", "P1,A,1,2,3", 0, "", "P1 |A| (1,2) r=3\n"},
      {"CR LF and Ctrl-Z", "P1,A,1,2,3\r\nP2,B,1,2,3\r\n\x1aP3,C,1,2,3\r\n", 0, "",
       "P1 |A| (1,2) r=3\nP2 |B| (1,2) r=3\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DiagramReader, ReportsSyntaxAndLexicalErrors) {
  const reader_case cases[] = {
      {"radius missing", "P1,Name,10,20\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 2 in Process definition: Expected Comma, got End of line\n", ""},
      {"line starting with a digit", "5,x\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 1 in Unknown definition: Expected Type token, got Number\n", ""},
      {"blank before the type letter", " P1,A,1,2,3\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 1 in Unknown definition: Expected Type token, got Type token\n",
       ""},
      {"lower-case letter", "P1,A,1,2,x\n", DFD_SKIPPED_LINE,
       "Syntax error near line 1: offending text |x|\n"
       "syntax error: Near line 2 in Process definition: Expected Number, got End of line\n",
       ""},
      {"comment too early names its own line", "P1,Name,10,20 * comment\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 1 in Process definition: Expected Comma, got Number\n", ""},
      {"object line goes on: the object stays", "P1,Name,10,20,30,40\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 1 in Process definition: Expected End of line, got Comma\n",
       "P1 |Name| (10,20) r=30\n"},
      {"description line goes on: left out", "D1,text,10,20,30\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 1 in Description definition: Expected End of line, got Comma\n",
       ""},
      {"title line goes on: title kept", "T,One\nT,Two,5\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 2 in Title definition: Expected End of line, got Comma\n",
       "title |One|\n"},
      {"missing name eats the first field", "P1,10,20,30\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 2 in Process definition: Expected Comma, got End of line\n", ""},
      {"sign without digit", "P1,A,-x,2,3\n", DFD_SKIPPED_LINE,
       "Syntax error near line 1: offending text |-x,2,3|\n"
       "syntax error: Near line 2 in Process definition: Expected Number, got End of line\n",
       ""},
      {"flow tail not a comma", std::string(kObjects) + "F1,a,P1,E2,0,0,0 P1\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 5 in Flow definition: Expected Comma, got Type token\n",
       "P1 |p| (1,1) r=1\nE2 |e| (1,1) 1x1\nR1 (5,5)\nR2 (6,6)\n"},
      {"route list followed by junk: the flow stays",
       std::string(kObjects) + "F1,a,P1,E2,0,0,0,R1 5\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 5 in Flow definition: Expected End of line, got Number\n",
       "P1 |p| (1,1) r=1\nE2 |e| (1,1) 1x1\nR1 (5,5)\nR2 (6,6)\n"
       "F1 |a| P1->E2 bi=0 off=(0,0) route=1 R1\n"},
      {"NUL ends the line", std::string("P1,A,1,2,3\0junk\n", 16), 0, "", "P1 |A| (1,2) r=3\n"},
  };
  // In these rows, an object whose fields were all read before the error stays in its list, while
  // a bad description or flow is left out.
  for (const auto& c : cases) check(c);
}

TEST(DiagramReader, ChecksDuplicatesFlowEndsAndRoutePoints) {
  const std::string objects = kObjects;
  const std::string listed = "P1 |p| (1,1) r=1\nE2 |e| (1,1) 1x1\nR1 (5,5)\nR2 (6,6)\n";
  // A flow's ends must be defined on earlier lines, or the whole flow line is dropped with three
  // flags. A duplicate title sets no flag, and the later title wins. P300 is stored as 44 (300 −
  // 256), so the dump shows P44 twice; lookups of numbers above 255 find nothing, so the second
  // P300 is not reported as a duplicate.
  const reader_case cases[] = {
      {"duplicate process", "P1,A,1,2,3\nP1,B,4,5,6\n", DFD_DUPLICATE,
       "Duplicate process P1 detected!\n", "P1 |A| (1,2) r=3\n"},
      {"each letter has its own list", "P1,A,1,2,3\nF1,x,P1,P1,0,0,0\nC1,y,P1,P1,0,0,0\n", 0, "",
       "P1 |A| (1,2) r=3\nF1 |x| P1->P1 bi=0 off=(0,0) route=0\nC1 |y| P1->P1 bi=0 off=(0,0) "
       "route=0\n"},
      {"flow from an object not yet defined", "F1,x,P9,E2,0,0,0\nP9,late,1,1,1\n",
       DFD_UNKNOWN_END | DFD_UNDEFINED | DFD_SKIPPED_LINE,
       "Flow F1 from unknown object P9 detected!\n"
       "syntax error: Near line 1 in Flow definition: Expected Number, got Unknown\n",
       "P9 |late| (1,1) r=1\n"},
      {"flow to an unknown object", objects + "F1,x,P1,S4,0,0,0\n",
       DFD_UNKNOWN_END | DFD_UNDEFINED | DFD_SKIPPED_LINE,
       "Flow F1 to unknown object S4 detected!\n"
       "syntax error: Near line 5 in Flow definition: Expected Number, got Unknown\n",
       listed},
      {"undefined route point is left out", objects + "F3,x,P1,E2,0,0,0,R1,R7\n", DFD_UNDEFINED,
       "Undefined route point R7 used!\n", listed + "F3 |x| P1->E2 bi=0 off=(0,0) route=1 R1\n"},
      {"wrong route letter drops the flow",
       objects + "F3,x,P1,E2,0,0,0,R1,P2\nF4,y,P1,E2,0,0,0,R2\n", DFD_SKIPPED_LINE,
       "syntax error: Near line 5 in Flow definition: Expected Route type token, got Type token\n",
       listed + "F4 |y| P1->E2 bi=0 off=(0,0) route=1 R2\n"},
      {"duplicate flow still checks its route list",
       objects + "F1,a,P1,P1,0,0,0\nF1,b,P1,P1,0,0,0,R9\n", DFD_DUPLICATE | DFD_UNDEFINED,
       "Duplicate flow number detected: F1\nUndefined route point R9 used!\n",
       listed + "F1 |a| P1->P1 bi=0 off=(0,0) route=0\n"},
      {"duplicate title", "T,One\nT,Two\n", 0, "Duplicate title detected!\n", "title |Two|\n"},
      {"empty title after a title", "T,One\nT\n", 0, "Duplicate title detected!\n", ""},
      {"duplicate description", "D1,a,1,1\nD1,b,1,1\n", DFD_DUPLICATE,
       "Duplicate Description D1 detected!\n", "D1 |a| (1,1)\n"},
      {"number 300 is stored as 44 and not found as 300", "P300,A,1,1,1\nP300,B,1,1,1\n", 0, "",
       "P44 |A| (1,1) r=1\nP44 |B| (1,1) r=1\n"},
  };
  for (const auto& c : cases) check(c);
}

TEST(DiagramReader, TracesByDebugLevel) {
  const std::string text = "P1,Proc,10,20,30\nT,Title\nD1,note,5,5\nR1,-3,4\nP1,Dup,1,1,1\n";
  dfd_state_reset();
  // Level 6 prints a numbered "new object" line for each counted line, the title's with its text.
  diagram_read six = read_diagram_text(text, 6);
  EXPECT_EQ(six.err,
            "Found a new object (1)!\nFound a new title |Title| (2)!\nFound a new object (3)!\n"
            "Duplicate process P1 detected!\nFound a new object (4)!\n");
  // The description's notice goes to the output stream, not the error stream.
  EXPECT_EQ(six.out, "Found a new description!\n");

  dfd_state_reset();
  // Level 8 adds indented traces of each parsed line to the level-6 lines, in the order they are
  // read.
  diagram_read eight = read_diagram_text(text, 8);
  EXPECT_EQ(eight.err,
            "\t\tFound named process!\n\t\tTest: P1:|Proc| (10,20) 30\n"
            "\tFound a new process! (1)\nFound a new object (1)!\n"
            "\tFound title!\nT: Title\nFound a new title |Title| (2)!\n"
            "\tFound a description object!\n\tTest: D1 |note| at (5, 5)\n"
            "\t\tFound route point!\n\t\tTest: R1:-3 4\n\tFound a new route point (1)!\n"
            "Found a new object (3)!\n"
            "\t\tFound named process!\n\t\tTest: P1:|Dup| (1,1) 1\n"
            "Duplicate process P1 detected!\nFound a new object (4)!\n");

  // The count goes on across diagrams; line numbers start again.
  diagram_read again = read_diagram_text("P2,x,1,1,1\n5\n", 6);
  EXPECT_EQ(again.err,
            "Found a new object (5)!\n"
            "syntax error: Near line 2 in Unknown definition: Expected Type token, got Number\n"
            "Found a new error!\n");
}

TEST(DiagramReader, FlowTraceAtLevelEight) {
  dfd_state_reset();
  diagram_read r = read_diagram_text(std::string(kObjects) + "F1,,P1,E2,3,4,5,R1,R2\n", 8);
  // An empty name after the comma is still a name: the flow is "named".
  std::size_t flow_trace = r.err.find("\t\tFound named flow!");
  // ASSERT rather than EXPECT, because calling substr with npos would throw instead of failing the
  // check.
  ASSERT_NE(flow_trace, std::string::npos);
  // The trace shows both name offsets, the 2 route points from R1 and R2, and the nonzero
  // bidirectional field.
  EXPECT_EQ(r.err.substr(flow_trace),
            "\t\tFound named flow!\n\t\tTest: F1: || P1 to E2;Name offset: (4,5) Bidirectional\n"
            "\t\t\tFlow has 2 route points\n\tFound a new flow (1)!\nFound a new object (5)!\n");
}

TEST(DiagramReader, RouteMemoryFailureLeavesTheReferenceOut) {
  // Allocations: P1, E2, R1, R2, then the flow, then its route list.
  sa_fail_allocation(6);
  // The sixth allocation fails, which is the flow's route list, after the four objects and the
  // flow itself.
  diagram_read r = read_diagram_text(std::string(kObjects) + "F3,x,P1,E2,0,0,0,R1\n");
  // Cleared right after the read, before any check, so no later allocation is made to fail.
  sa_fail_allocation(0);
  // Only the route flag is set: the flow is kept, and its route count shows 0.
  EXPECT_EQ(r.flags, DFD_NO_ROUTE_MEMORY);
  EXPECT_NE(r.dump.find("F3 |x| P1->E2 bi=0 off=(0,0) route=0\n"), std::string::npos);
}

TEST(DiagramReader, ReleasingLeavesNothingBehind) {
  free_object_lists();
  // The baseline is taken after a release, so blocks that earlier tests left in the lists are not
  // counted.
  std::size_t before = sa_live_blocks();
  for (int i = 0; i < 200; ++i) {
    // Each read frees the previous diagram first. The text includes a flow with a wrong route
    // letter and a description with an extra field, both dropped, so blocks from those error paths
    // are counted too.
    read_diagram_text(std::string(kObjects) +
                      "F1,a,P1,E2,0,0,0,R1,R2\nC1,b,P1,E2,0,0,0,R2\n"
                      "D1,d,1,1\nF2,bad,P1,E2,0,0,0,R1,P1\nD2,bad,1,1,1\n");
  }
  free_object_lists();
  // Equal counts mean every block from the 200 reads was released, either by the next read or by
  // the final free_object_lists.
  EXPECT_EQ(sa_live_blocks(), before);
}

}  // namespace

namespace {

// Each object keeps the line of the file that defined it, whatever comments,
// blank lines and skipped lines come before; flows too.
TEST(DiagramReader, ObjectsKeepTheirLines) {
  read_diagram_text(
      "* a comment\n"
      "\n"
      "T,Title\n"
      "P1,p,1,1,1\n"
      "this line is skipped\n"
      "E2,e,1,1,1,1\n"
      "F3,f,P1,E2,0,0,0\n"
      "D4,note,1,1\n");
  // Checked first so the dereferences below cannot crash; the other lists are read on the
  // assumption that their objects were read too.
  ASSERT_NE(process_list, nullptr);
  EXPECT_EQ(process_list->line, 4);
  EXPECT_EQ(external_list->line, 6);
  EXPECT_EQ(flow_list->line, 7);
  EXPECT_EQ(description_list->line, 8);
}

}  // namespace
