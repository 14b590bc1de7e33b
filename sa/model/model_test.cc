// The model text: what a model reads as, the errors with their places, and
// text written from a model reading back as the same model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sa/model/diagram_writer.h"
#include "sa/model/model_reader.h"
#include "sa/model/model_writer.h"

namespace {

// Reads the text only for its errors, dropping the model, and formats each under the file name
// "m.sa", so a test compares whole messages in the order they came.
std::vector<std::string> errors_of(const std::string& text) {
  std::vector<model_error> errors;
  read_model(text, errors);
  std::vector<std::string> out;
  for (const model_error& e : errors) out.push_back(format_error("m.sa", e));
  return out;
}

// The flow names splitter J two lines before J is stated. The numbers follow several rules at
// once: boundary "in" takes 1, E3 keeps 3, and external C takes 1, the lowest number free.
TEST(ModelText, ReadsObjectsUsedBeforeTheyAreStatedAndNumbersThem) {
  std::vector<model_error> errors;
  model m = read_model(
      "# the issue's sketch\n"
      "diagram 0.1 \"Receive order\"\n"
      "boundary in\n"
      "process 1 \"Validate order\"   # a comment\n"
      "external E3 Customer\n"
      "external C \"Clerk\" at 100 200 size 500 250\n"
      "flow \"order\" in -> 1 via J label 10 -20\n"
      "control F9 \"alarm\" 1 <-> C\n"
      "splitter J at 300 400\n"
      "store S \"Orders \\\"new\\\"\" open\n"
      "note \"A \\\\ note\" at 5 6\n",
      errors);
  // The streamed message is evaluated only when the assertion fails, so errors[0] is read only
  // when it exists.
  ASSERT_TRUE(errors.empty()) << format_error("m.sa", errors[0]);
  ASSERT_EQ(m.diagrams.size(), 1u);
  const model_diagram& d = m.diagrams[0];
  EXPECT_EQ(d.number, "0.1");
  EXPECT_EQ(*d.title, "Receive order");
  // Nine statements give nine objects in text order; the indexes below run from the boundary at 0
  // to the note at 8.
  ASSERT_EQ(d.objects.size(), 9u);
  EXPECT_EQ(d.find("in")->number, 1);
  EXPECT_EQ(d.find("E3")->number, 3);  // keeps the number of its id
  EXPECT_EQ(d.find("E3")->name, "Customer");
  EXPECT_EQ(d.find("C")->number, 1);  // the lowest number free
  EXPECT_EQ(d.find("C")->size->x, 500);
  const model_object& flow = d.objects[4];
  EXPECT_EQ(flow.from, "in");
  EXPECT_EQ(flow.via, std::vector<std::string>{"J"});
  EXPECT_EQ(flow.label->y, -20);
  EXPECT_EQ(d.objects[5].number, 1);  // F9 is no id of a control flow (C9 would be)
  // "<->" reads as arrows 1.
  EXPECT_EQ(d.objects[5].arrows, 1);
  EXPECT_EQ(d.find("S")->name, "Orders \"new\"");
  // The word "open" gives a store of two lines.
  EXPECT_EQ(d.find("S")->lines, 2);
  // The escaped backslash leaves a single backslash in the name.
  EXPECT_EQ(d.objects[8].name, "A \\ note");

  // Written as a diagram file: the flow waits for its splitter.
  EXPECT_EQ(write_diagram_file(d, "m.sa"),
            std::string(kLaidOutMark) +
                "m.sa: change the model, not this file.\n"
                "T,Receive order\nB1,0,0\nP1,Validate order,0,0,0\nE3,Customer,0,0,0,0\n"
                "E1,Clerk,100,200,500,250\nR1,300,400\n"
                "F1,order,B1,P1,0,10,-20,R1\nC1,alarm,P1,E1,1,0,0\nS1,Orders "
                "\"new\",0,0,0,0,2\nD1,A \\ note,5,6\n");
}

TEST(ModelText, ReportsEveryErrorWithItsPlace) {
  EXPECT_EQ(errors_of("process 1 \"p\"\n"),
            std::vector<std::string>{"m.sa:1:1: error: 'process' before the first 'diagram'"});
  EXPECT_EQ(errors_of("diagram 0\n"
                      "prcess 1 \"p\"\n"
                      "process x \"p\"\n"
                      "process 1 \"unterminated\n"
                      "external E1\n"
                      "flow \"f\" E1 => E2\n"
                      "flow \"f\" E9 -> 1 via E1\n"
                      "store S1 \"s\" at 1\n"
                      "external E1 \"again\"\n"
                      "diagram 0.51\n"),
            (std::vector<std::string>{
                "m.sa:2:1: error: unknown statement 'prcess'",
                "m.sa:3:9: error: a process number is 0 to 255",
                "m.sa:4:11: error: a name in quotes that does not end on its line",
                "m.sa:5:12: error: the external needs a name",
                "m.sa:6:18: error: a flow needs an arrow: FROM -> TO, FROM <-> TO or FROM -- TO",
                "m.sa:7:10: error: no object 'E9' in diagram 0",
                "m.sa:7:16: error: no object '1' in diagram 0",
                "m.sa:7:22: error: 'E1' is no splitter: a flow runs via splitters",
                "m.sa:8:18: error: a position needs X and Y: the Y is missing",
                "m.sa:10:9: error: '0.51' is no diagram number (-1, 0, 0.3, 0.3.12 ...)",
            }));
  // A repeated external gives two errors at the same place, one for the id and one for the number
  // it takes; a repeated flow id gives only the second.
  EXPECT_EQ(errors_of("diagram 0\nexternal E1 a\nexternal E1 b\nexternal X c\nflow F2 x X -> E1\n"
                      "flow F2 y X -> E1\n"),
            (std::vector<std::string>{
                "m.sa:3:10: error: 'E1' is stated twice in diagram 0 (first on line 2)",
                "m.sa:3:10: error: E1 is taken twice in diagram 0",
                "m.sa:6:6: error: F2 is taken twice in diagram 0"}));
  // Column 11 is the opening quote of the name.
  EXPECT_EQ(errors_of("diagram 0\nprocess 1 \"" + std::string(64, 'n') + "\"\n"),
            std::vector<std::string>{
                "m.sa:2:11: error: a name of 64 characters; a diagram file keeps 63"});
}

// Every clause the writer emits appears here, so the text must come back byte for byte. F2 before
// F1 forces written flow ids, and "arrows 9" forces an arrows clause; the single control, numbered
// 1, is written without an id.
TEST(ModelText, WrittenTextReadsBackAsTheSameModel) {
  const std::string text =
      "diagram -1 \"Context\"\n"
      "process 0 \"System\" at 5500 4000 radius 1300\n"
      "external E1 \"Customer\" at 1600 1800 size 900 450\n"
      "store S2 \"Customers\" double at 1 2 size 3 4\n"
      "store S3 \"Odd\" lines 7 at 1 2 size 3 4\n"
      "splitter R4 at 10 20\n"
      "flow F2 \"order\" E1 -> 0 via R4 label -200 -300\n"
      "flow F1 \"invoice\" 0 <-> E1 label 300 300\n"
      "control \"tick\" 0 -> E1 arrows 9 label 0 0\n"
      "note \"Money arrives through the bank.\" at 600 7700\n"
      "\n"
      "diagram 0\n"
      "boundary B1 at 300 2000\n";
  std::vector<model_error> errors;
  model m = read_model(text, errors);
  ASSERT_TRUE(errors.empty()) << format_error("m.sa", errors[0]);
  EXPECT_EQ(write_model(m), text);
}

}  // namespace
