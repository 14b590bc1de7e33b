// The method's edges, one small project each, with every finding it gives
// word for word: balancing by names through the dictionary's part tree,
// the severities the method gives a missing part, stores, control flows,
// splitters, boundary points and the dictionary's own problems.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sa/project/name_meaning.h"
#include "sa/project/project.h"
#include "testing/captured_streams.h"
#include "testing/test_files.h"
#include "tools/sakit/check.h"

namespace {

using files = std::map<std::string, std::string>;
using findings_t = std::vector<std::string>;

// Diagram 0 with process 1 between two externals, and its child 0.1 between
// two boundary points; `parent_in` and `child_in` are the names that flow in.
files project_with(const std::string& parent_in, const std::string& child_in,
                   const std::string& dictionary, const std::string& parent_more = "",
                   const std::string& child_more = "") {
  return {{"0.DFD",
           "E1,Source,1000,1000,500,300\nE2,Sink,9000,1000,500,300\nP1,Work,5000,4000,600\n"
           "F1," +
               parent_in + ",E1,P1,0,0,0\nF2,done,P1,E2,0,0,0\n" + parent_more},
          {"01.DFD", "B1,0,1000\nB2,11000,1000\nP1,Step,5000,4000,600\nF1," + child_in +
                         ",B1,P1,0,0,0\nF2,done,P1,B2,0,0,0\n" + child_more},
          {"data.dct", "done = PRIMITIVE.\n" + dictionary}};
}

// Each finding as "FILE:LINE rule: message", an allowed one followed by
// "(allowed: REASON)".
findings_t check(const files& project_files, const std::vector<std::string>& arguments = {},
                 const rule_selection& rules = {}, bool ignore_case = false) {
  // The project files are written into the scoped working directory and loaded from there; only
  // `arguments` and `ignore_case` vary the load.
  scoped_temp_cwd cwd;
  for (const auto& [name, text] : project_files) write_file(name, text);
  captured_streams quiet;
  load_options options;
  options.ignore_case = ignore_case;
  project p = load_project(arguments, options);
  // The name meanings are built from whether the loaded project found a dictionary, as
  // check_project needs them alongside the project.
  name_meanings meanings(p.has_dictionary);
  findings_t out;
  // Findings are kept in the order check_project returns them, so each expected list is compared
  // in that order too.
  for (const finding& f : check_project(p, meanings, rules)) {
    out.push_back(f.file + ":" + std::to_string(f.line) + " " + f.rule + ": " + f.message +
                  (f.allowed ? " (allowed: " + f.reason + ")" : ""));
  }
  return out;
}

// Each case lets only the flow names and the dictionary vary; the finding texts show that
// balancing compares names through their definitions' parts, not by spelling alone.
TEST(Method, BalancingByNamesThroughTheDictionary) {
  // A case is its label, its files and its findings word for word; an empty list means the project
  // balances.
  const struct {
    const char* what;
    files project;
    findings_t expected;
  } cases[] = {
      {"two data with the same layout do not balance",
       project_with("delivery address", "billing address",
                    "delivery address = street + city.\nbilling address = street + city.\n"
                    "street = PRIMITIVE.\ncity = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: input \"delivery address\" of process 1 \"Work\" does not "
        "enter diagram 0.1; \"billing address\" that enters it has the same parts: if the two "
        "are one datum, an alias (billing address = delivery address.) makes them one name",
        "01.DFD:4 balance-extra-input: \"billing address\" enters diagram 0.1 but is no input of "
        "process 1 \"Work\" on diagram 0"}},
      {"two names that differ only in letter case: the finding says how to make them one",
       project_with("Order Details", "order details",
                    "Order Details = PRIMITIVE.\norder details = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: input \"Order Details\" of process 1 \"Work\" does not "
        "enter diagram 0.1; \"order details\" that enters it differs only in letter case or "
        "blanks: -i compares names without letter case, or sakit rename makes them one",
        "01.DFD:4 balance-extra-input: \"order details\" enters diagram 0.1 but is no input of "
        "process 1 \"Work\" on diagram 0"}},
      {"the parts of a flow balance it",
       project_with("address", "street",
                    "address = street + city.\nstreet = PRIMITIVE.\n"
                    "city = PRIMITIVE.\n",
                    "", "F3,city,B1,P1,0,0,0\n"),
       {}},
      {"a deleted flow is found though its leaves arrive in another",
       project_with("order", "order",
                    "order = item + amount.\npayment = amount.\n"
                    "item = PRIMITIVE.\namount = PRIMITIVE.\n",
                    "F3,payment,E1,P1,0,0,0\n"),
       {"0.DFD:6 balance-missing-input: input \"payment\" of process 1 \"Work\" does not enter "
        "diagram 0.1"}},
      // Balancing compares what crosses the boundary; a child that takes
      // more than the parent gives takes extra data, it misses nothing
      // (Yourdon, balancing the models).
      {"a parent flow that arrives inside a larger child flow is only extra",
       project_with("order line", "order",
                    "order = order line + amount.\norder line = PRIMITIVE.\n"
                    "amount = PRIMITIVE.\n"),
       {"01.DFD:4 balance-extra-input: \"order\" enters diagram 0.1 but is no input of process 1 "
        "\"Work\" on diagram 0"}},
      {"a required part missing is an error, named at the highest level missing",
       project_with("sale", "customer",
                    "sale = customer + cash payment.\n"
                    "cash payment = till number + amount.\ncustomer = PRIMITIVE.\n"
                    "till number = PRIMITIVE.\namount = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: diagram 0.1 takes only part of input \"sale\" of process 1 "
        "\"Work\"; it lacks \"cash payment\""}},
      {"a part is named as the definition names it, not by an alias that defines it",
       project_with("X", "Z", "X = Y + Z.\nY checked = Y.\nY = PRIMITIVE.\nZ = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: diagram 0.1 takes only part of input \"X\" of process 1 "
        "\"Work\"; it lacks \"Y\""}},
      {"an iteration of at least one is required",
       project_with("batch", "header",
                    "batch = header + 1{ line }.\nheader = PRIMITIVE.\n"
                    "line = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: diagram 0.1 takes only part of input \"batch\" of process "
        "1 \"Work\"; it lacks \"line\""}},
      {"an optional part, or an iteration that may be empty, missing is a warning",
       project_with("letter", "text",
                    "letter = text + ( note ) + { stamp }.\ntext = PRIMITIVE.\n"
                    "note = PRIMITIVE.\nstamp = PRIMITIVE.\n"),
       {"0.DFD:4 balance-partial: diagram 0.1 takes only part of input \"letter\" of process 1 "
        "\"Work\"; it lacks \"note\", \"stamp\""}},
      {"one alternative missing is a warning",
       project_with("payment", "cash",
                    "payment = [ cash | card ].\ncash = PRIMITIVE.\n"
                    "card = PRIMITIVE.\n"),
       {"0.DFD:4 balance-partial: diagram 0.1 takes only part of input \"payment\" of process 1 "
        "\"Work\"; it lacks \"card\""}},
      {"both alternatives balance",
       project_with("payment", "cash",
                    "payment = [ cash | card ].\ncash = PRIMITIVE.\n"
                    "card = PRIMITIVE.\n",
                    "", "F3,card,B1,P1,0,0,0\n"),
       {}},
      {"an alias balances",
       project_with("purchase", "order", "order = PRIMITIVE.\npurchase = order.\n"),
       {}},
      {"a missing flow without a definition says so",
       project_with("request", "query", "query = PRIMITIVE.\n"),
       {"0.DFD:4 balance-missing-input: input \"request\" of process 1 \"Work\" does not enter "
        "diagram 0.1 (the dictionary does not define \"request\", so its parts are unknown)",
        "0.DFD:4 not-in-dictionary: \"request\" is not in the data dictionary",
        "01.DFD:4 balance-extra-input: \"query\" enters diagram 0.1 but is no input of process 1 "
        "\"Work\" on diagram 0"}},
  };
  // The label after << names the failing case in the test's output.
  for (const auto& c : cases) EXPECT_EQ(check(c.project), c.expected) << c.what;
}

// Every diagram here is written by hand except the splitter, join and boundary cases, which reuse
// project_with and add lines from 6 on in the child.
TEST(Method, StoresControlFlowsSplittersAndBoundaryPoints) {
  // Stock is an iteration of records, so a flow of one record or of one field of a record is a
  // part of it; report is the process's output.
  const char kStockDictionary[] =
      "Stock = { stock item }.\nstock item = item number + count.\nitem number = PRIMITIVE.\n"
      "count = PRIMITIVE.\nreport = PRIMITIVE.\n";
  // In the three store cases the only finding is at 0.DFD:2, the S1 line: the store is read but
  // never written, while the store flows themselves balance.
  const struct {
    const char* what;
    files project;
    findings_t expected;
  } cases[] = {
      {"an unnamed store flow stands for the store's name",
       {{"0.DFD",
         "P1,Count,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nE1,Boss,9000,4000,500,300\n"
         "F1,,S1,P1,0,0,0\nF2,report,P1,E1,0,0,0\n"},
        {"01.DFD",
         "P1,Add up,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nB1,11000,4000\n"
         "F1,stock item,S1,P1,0,0,0\nF2,report,P1,B1,0,0,0\n"},
        {"data.dct", kStockDictionary}},
       {"0.DFD:2 store-read-only: store \"Stock\" is read but no diagram writes it"}},
      {"a read from a store may take only the parts the process needs",
       {{"0.DFD",
         "P1,Count,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nE1,Boss,9000,4000,500,300\n"
         "F1,stock item,S1,P1,0,0,0\nF2,report,P1,E1,0,0,0\n"},
        {"01.DFD",
         "P1,Add up,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nB1,11000,4000\n"
         "F1,count,S1,P1,0,0,0\nF2,report,P1,B1,0,0,0\n"},
        {"data.dct", kStockDictionary}},
       // Reading one field of a store is the normal use of a store; a partial
       // flow matters between processes (Yourdon, balancing the models).
       {"0.DFD:2 store-read-only: store \"Stock\" is read but no diagram writes it"}},
      {"an unnamed store flow on the child balances the parent's read of one record",
       {{"0.DFD",
         "P1,Count,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nE1,Boss,9000,4000,500,300\n"
         "F1,stock item,S1,P1,0,0,0\nF2,report,P1,E1,0,0,0\n"},
        {"01.DFD",
         "P1,Add up,5000,4000,600\nS1,Stock,2000,4000,800,200,0\nB1,11000,4000\n"
         "F1,,S1,P1,0,0,0\nF2,report,P1,B1,0,0,0\n"},
        {"data.dct", kStockDictionary}},
       {"0.DFD:2 store-read-only: store \"Stock\" is read but no diagram writes it"}},
      {"a splitter's branch that carries new data",
       project_with("order", "order",
                    "order = item + amount.\nitem = PRIMITIVE.\namount = PRIMITIVE.\n"
                    "coupon = PRIMITIVE.\n",
                    "",
                    "R1,3000,4000\nP2,Price,5000,6000,600\nF3,order,B1,R1,0,0,0\n"
                    "F4,item,R1,P1,0,0,0\nF5,coupon,R1,P2,0,0,0\nF6,amount,P2,B2,0,0,0\n"),
       {"01.DFD:10 splitter-new-data: flow F5 \"coupon\" leaves splitter R1 but is no part of "
        "\"order\" that enters it",
        "01.DFD:11 balance-extra-output: \"amount\" leaves diagram 0.1 but is no output of process "
        "1 \"Work\" on diagram 0"}},
      {"a join: the flow that leaves is made of the flows that come in",
       project_with("order", "order",
                    "order = PRIMITIVE.\ninvoice = PRIMITIVE.\nparcel = PRIMITIVE.\n"
                    "shipment notice = invoice + parcel.\n",
                    "",
                    "R1,3000,4000\nP2,Pack,5000,6000,600\nP3,Ship,8000,4000,600\n"
                    "F3,invoice,P1,R1,0,0,0\nF4,parcel,P2,R1,0,0,0\n"
                    "F5,shipment notice,R1,P3,0,0,0\nF6,order,B1,P2,0,0,0\n"
                    "F7,done,P3,B2,0,0,0\n"),
       {}},
      {"a join that makes data no incoming flow carries",
       project_with("order", "order",
                    "order = PRIMITIVE.\ninvoice = PRIMITIVE.\nparcel = PRIMITIVE.\n"
                    "carrier = PRIMITIVE.\nshipment notice = invoice + parcel + carrier.\n",
                    "",
                    "R1,3000,4000\nP2,Pack,5000,6000,600\nP3,Ship,8000,4000,600\n"
                    "F3,invoice,P1,R1,0,0,0\nF4,parcel,P2,R1,0,0,0\n"
                    "F5,shipment notice,R1,P3,0,0,0\nF6,order,B1,P2,0,0,0\n"
                    "F7,done,P3,B2,0,0,0\n"),
       {"01.DFD:11 splitter-new-data: flow F5 \"shipment notice\" leaves splitter R1, where "
        "\"invoice\" and \"parcel\" join, but its part \"carrier\" comes in with none of them"}},
      {"a boundary point no flow uses",
       project_with("order", "order", "order = PRIMITIVE.\n", "", "B3,5000,0\n"),
       {"01.DFD:6 boundary-unused: boundary point B3 has no flow"}},
      {"the context diagram is called so",
       {{"-.DFD", "P0,Shop,5000,4000,600\nE1,Buyer,1000,1000,500,300\nF1,order,E1,P0,0,0,0\n"},
        {"0.DFD",
         "P1,Sell,5000,4000,600\nE1,Buyer,1000,1000,500,300\nF1,order,E1,P1,0,0,0\n"
         "F2,bill,P1,E1,0,0,0\n"},
        {"data.dct", "order = PRIMITIVE.\nbill = PRIMITIVE.\n"}},
       {"-.DFD:1 black-hole: process 0 \"Shop\" has inputs but no outputs",
        "0.DFD:4 balance-extra-output: \"bill\" leaves diagram 0 but is no output of process 0 "
        "\"Shop\" on the context diagram"}},
  };
  // Each case runs with all rules and no DFD numbers, as the check helper's defaults give.
  for (const auto& c : cases) EXPECT_EQ(check(c.project), c.expected) << c.what;
}

// Data flows and control flows balance only with their own kind; a process
// prompted by control flows alone is no miracle (Ward and Mellor, the
// transformation schema).
TEST(Method, ControlFlowsBalanceOnlyWithControlFlows) {
  files control_to_data = project_with("go", "go", "go = PRIMITIVE.\n");
  control_to_data["0.DFD"].replace(control_to_data["0.DFD"].find("F1,go"), 5, "C1,go");
  EXPECT_EQ(check(control_to_data),
            (findings_t{"01.DFD:4 balance-flow-kind: control flow \"go\" of process 1 \"Work\" "
                        "enters diagram 0.1 as a data flow"}));
  // This time only the child's flow becomes a control flow, so the finding names the reverse pair
  // of kinds.
  files data_to_control = project_with("go", "go", "go = PRIMITIVE.\n");
  data_to_control["01.DFD"].replace(data_to_control["01.DFD"].find("F1,go"), 5, "C1,go");
  EXPECT_EQ(check(data_to_control),
            (findings_t{"01.DFD:4 balance-flow-kind: data flow \"go\" of process 1 \"Work\" "
                        "enters diagram 0.1 as a control flow"}));
  // With both sides control flows the kinds match and nothing is found.
  files both = project_with("go", "go", "go = PRIMITIVE.\n");
  both["0.DFD"].replace(both["0.DFD"].find("F1,go"), 5, "C1,go");
  both["01.DFD"].replace(both["01.DFD"].find("F1,go"), 5, "C1,go");
  EXPECT_EQ(check(both), findings_t{});
}

TEST(Method, TheDictionarysOwnProblemsAreFindings) {
  files f = project_with("order", "order",
                         "order = item +.\nitem = PRIMITIVE.\n"
                         "total = price + tax.\nprice = PRIMITIVE.\n");
  EXPECT_EQ(check(f),
            (findings_t{"data.dct:2 dictionary-syntax: the dictionary reader: syntax error: "
                        "Expected Name; Got .",
                        "data.dct:4 dictionary-undefined: \"tax\" is used in a definition but "
                        "defined nowhere"}));
}

// A typo that drops an entry is one finding, at its line and column, with
// how to write the name; what the entry would have defined is unknown, not
// missing, so balancing says nothing more about it.
TEST(Method, OneTypoInTheDictionaryIsOneFinding) {
  files f = project_with("permit request", "permit number",
                         "permit request = permit number\n  + 48-hour wait + site.\n"
                         "permit number = PRIMITIVE.\nsite = PRIMITIVE.\n",
                         "", "F3,site,B1,P1,0,0,0\n");
  // The message quotes the name written with a backslash, the form the reader takes for a name
  // that begins with a digit.
  EXPECT_EQ(check(f),
            (findings_t{"data.dct:3 dictionary-syntax: the dictionary reader: syntax error: "
                        "Expected Name; Got Number; a name that starts with a digit is written "
                        "with a backslash: \\48-hour wait"}));
  // The check helper prints no column, so the project is loaded once more here to read the
  // finding's column.
  scoped_temp_cwd cwd;
  for (const auto& [name, text] : f) write_file(name, text);
  captured_streams quiet;
  project p = load_project({}, {});
  name_meanings meanings(p.has_dictionary);
  // Without a rule selection check_project uses its default one, which gives here the same single
  // finding.
  std::vector<finding> found = check_project(p, meanings);
  // ASSERT stops the test before found[0] is read when the count differs.
  ASSERT_EQ(found.size(), 1u);
  // Column 5 of "  + 48-hour wait" is the first digit: two blanks, the plus, one blank, then the
  // name.
  EXPECT_EQ(found[0].column, 5);
}

// A dictionary saved in UTF-8 (by the model's editor) is read as the model
// is: its accented names match the diagrams' Latin-1 ones.
TEST(Method, ADictionaryInUtf8MatchesLatin1Names) {
  // The diagrams carry the single-byte form of the accented letters and the dictionary the
  // two-byte UTF-8 form of the same letters.
  files f = project_with("caf\xE9 order", "caf\xE9 order",
                         "caf\xC3\xA9 order = cr\xC3\xA8me + size.\n"
                         "cr\xC3\xA8me = PRIMITIVE.\n");
  EXPECT_EQ(check(f), (findings_t{"data.dct:2 dictionary-undefined: \"size\" is used in a "
                                  "definition but defined nowhere"}));
}

// A datum cannot contain itself (DeMarco, the data dictionary): each cycle
// of definitions is one error, at the definition that closes it.
TEST(Method, ACircularDefinitionIsAnErrorAtTheEntryThatClosesIt) {
  files f = project_with("order", "order",
                         "order = item + total.\nitem = PRIMITIVE.\ntotal = amount + order.\n"
                         "amount = PRIMITIVE.\nself = self + item.\n");
  EXPECT_EQ(check(f), (findings_t{"data.dct:4 dictionary-cycle: the definition of \"total\" "
                                  "closes a cycle through \"order\", \"total\": a datum cannot "
                                  "contain itself",
                                  "data.dct:6 dictionary-cycle: the definition of \"self\" closes "
                                  "a cycle through \"self\": a datum cannot contain itself"}));
  // Balancing through such a datum stops: its parts cannot be counted.
  files through = project_with("order", "item",
                               "order = item + total.\nitem = PRIMITIVE.\ntotal = amount + "
                               "order.\namount = PRIMITIVE.\n");
  // The child takes only "item" of "order"; since "order" cannot be split into a finite set of
  // parts, balancing gives balance-undecided at the flow on 0.DFD:4 instead of a missing part.
  EXPECT_EQ(check(through),
            (findings_t{"0.DFD:4 balance-undecided: the definition of \"order\" runs in a cycle "
                        "back to \"order\": its balance between process 1 and diagram 0.1 is not "
                        "decided",
                        "data.dct:4 dictionary-cycle: the definition of \"total\" closes a cycle "
                        "through \"order\", \"total\": a datum cannot contain itself"}));
}

// A redefinition is ignored (DeMarco: one definition per name); the finding
// says which definition stands, and each dictionary finding names its entry.
TEST(Method, DictionaryFindingsNameTheirEntryAndTheDefinitionThatStands) {
  files f = project_with("order", "order",
                         "order = item\n  + amount.\nitem = PRIMITIVE.\namount = PRIMITIVE.\n"
                         "order = TBD.\ntotal = price + tax.\nprice = PRIMITIVE.\n");
  // This test loads the project directly so it can print each finding's name field, which the
  // check helper leaves out.
  scoped_temp_cwd cwd;
  for (const auto& [name, text] : f) write_file(name, text);
  captured_streams quiet;
  project p = load_project({}, {});
  name_meanings meanings(p.has_dictionary);
  std::vector<std::string> seen;
  for (const finding& x : check_project(p, meanings, {})) {
    seen.push_back(std::to_string(x.line) + " " + x.rule + " [" + x.name + "]: " + x.message);
  }
  // No balance finding appears, so the definition that stands is the first one, whose parts "item"
  // and "amount" are defined; "TBD" would give no such parts.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "6 dictionary-syntax [order]: the dictionary reader: semantic error: "
                      "Redefinition of order ignored (the definition on line 2 stands)",
                      "7 dictionary-undefined [tax]: \"tax\" is used in a definition but defined "
                      "nowhere"}));
}

// P3 takes "item" and gives "amount", a datum not made from its input, yet with the default rules
// nothing is found.
TEST(Method, TheGrayHoleGuessIsOffByDefault) {
  files f = project_with("item", "item", "item = PRIMITIVE.\namount = PRIMITIVE.\n");
  f["0.DFD"] += "P3,Guess,2000,7000,500\nF5,item,E1,P3,0,0,0\nF6,amount,P3,E1,0,0,0\n";
  EXPECT_EQ(check(f), findings_t{});
}

}  // namespace

namespace {

// Diagram 0 with processes 1 (refined by 0.1) and 2 (primitive), and 0.1.
files leveled(const files& minispecs) {
  // The single store flow F3 is unnamed, so it stands for the store's name "Ledger"; "bill" is an
  // alias of "invoice". Process 1 has child 0.1, process 2 has none.
  files f = {{"0.DFD",
              "E1,Source,1000,1000,500,300\nP1,Take,5000,2000,600\nP2,Pay,5000,6000,600\n"
              "S1,Ledger,9000,4000,800,200,0\n"
              "F1,order,E1,P1,0,0,0\nF2,bill,P1,P2,0,0,0\nF3,,P2,S1,0,0,0\n"
              "F4,receipt,P2,E1,0,0,0\n"},
             {"01.DFD",
              "B1,0,1000\nB2,11000,1000\nP1,Step,5000,4000,600\n"
              "F1,order,B1,P1,0,0,0\nF2,bill,P1,B2,0,0,0\n"},
             {"data.dct",
              "order = PRIMITIVE.\nbill = invoice.\ninvoice = PRIMITIVE.\nreceipt = PRIMITIVE.\n"
              "Ledger = { bill }.\n"}};
  // map::insert keeps an entry already present, so minispecs only add files: one named like a
  // diagram or the dictionary would be dropped.
  f.insert(minispecs.begin(), minispecs.end());
  return f;
}

}  // namespace

TEST(Method, Minispecs) {
  const struct {
    const char* what;
    files project;
    findings_t expected;
  } cases[] = {
      {"a project that keeps no minispec is not asked for them", leveled({}), {}},
      {"a minispec that names every input and output, one by an alias, one across a line",
       leveled({{"0.MS2", "Take the invoice,\nwrite it to the\nLedger and send a receipt.\n"},
                {"01.MS1", "For each order: make the bill.\n"}}),
       {}},
      // Names in a minispec are the dictionary's names, compared as the
      // dictionary compares them; a sentence or a line may start with a
      // capital (Yourdon, process specifications: structured English uses
      // the dictionary's terms).
      {"a name that starts a sentence or a line may take a capital",
       leveled({{"0.MS2", "Invoice in hand:\n- Receipt to the customer.\nLedger gets it.\n"},
                {"01.MS1", "Order arrives. Bill follows.\n"}}),
       {}},
      {"elsewhere letter case counts as in the dictionary",
       leveled({{"0.MS2", "Take the Invoice, send a receipt to the LEDGER.\n"},
                {"01.MS1", "For each order: make the bill.\n"}}),
       {"0.MS2:1 minispec-input-unused: input \"bill\" of process 2 \"Pay\" never appears in "
        "its minispec",
        "0.MS2:1 minispec-output-unmade: output \"Ledger\" of process 2 \"Pay\" never appears "
        "in its minispec"}},
      {"a primitive process without one, where the project keeps some",
       leveled({{"0.MS2", "bill Ledger receipt\n"}}),
       {"01.DFD:3 minispec-missing: process 1 \"Step\" has neither a child diagram nor a "
        "minispec (01.MS1)"}},
      {"a process with a child diagram that has one too",
       leveled({{"0.MS1", "order bill\n"},
                {"0.MS2", "bill Ledger receipt\n"},
                {"01.MS1", "order bill\n"}}),
       {"0.DFD:2 minispec-on-parent: process 1 \"Take\" has both a child diagram (0.1) and a "
        "minispec (0.MS1); the child diagram already describes it"}},
      {"a minispec of no process",
       leveled({{"0.MS2", "bill Ledger receipt\n"},
                {"01.MS1", "order bill\n"},
                {"0.MS7", "lost\n"},
                {"04.MS1", "lost too\n"}}),
       {"0.MS7:1 minispec-orphan: minispec 0.MS7 belongs to no process: diagram 0 has no "
        "process 7",
        "04.MS1:1 minispec-orphan: minispec 04.MS1 belongs to no process: there is no diagram "
        "0.4"}},
      {"inputs and outputs it never mentions, as whole words",
       leveled({{"0.MS2", "Billing: stamp the receipts.\n"}, {"01.MS1", "order bill\n"}}),
       {"0.MS2:1 minispec-input-unused: input \"bill\" of process 2 \"Pay\" never appears in its "
        "minispec",
        "0.MS2:1 minispec-output-unmade: output \"Ledger\" of process 2 \"Pay\" never appears in "
        "its minispec",
        "0.MS2:1 minispec-output-unmade: output \"receipt\" of process 2 \"Pay\" never appears in "
        "its minispec"}},
      // A minispec that works on the components of a data flow uses the
      // flow; balancing accepts parts the same way (Yourdon, on minispecs
      // and on balancing the models).
      {"naming an input's parts, at any depth, uses it",
       [] {
         // The dictionary is replaced so that "bill" has parts two levels deep; the minispec names
         // "customer" and "amount" instead of "bill" itself.
         files f = leveled({{"0.MS2",
                             "Take the customer and the amount;\n"
                             "write the Ledger and send a receipt.\n"},
                            {"01.MS1", "order bill\n"}});
         f["data.dct"] =
             "order = PRIMITIVE.\nbill = account + amount.\naccount = customer + branch.\n"
             "customer = PRIMITIVE.\nbranch = PRIMITIVE.\namount = PRIMITIVE.\n"
             "receipt = PRIMITIVE.\nLedger = { bill }.\n";
         return f;
       }(),
       {}},
      // Data names are whole names, the longest first: "receipt number" is
      // another datum, no mention of "receipt" (DeMarco's data dictionary:
      // each name names one datum).
      {"a mention inside a longer data name is not a mention of the shorter",
       [] {
         files f = leveled(
             {{"0.MS2", "bill Ledger: note the receipt number.\n"}, {"01.MS1", "order bill\n"}});
         f["data.dct"] += "receipt number = PRIMITIVE.\n";
         return f;
       }(),
       {"0.MS2:1 minispec-foreign-data: the minispec of process 2 \"Pay\" names \"receipt "
        "number\", which no flow of the process carries",
        "0.MS2:1 minispec-output-unmade: output \"receipt\" of process 2 \"Pay\" never appears in "
        "its minispec"}},
      {"where the longer run of words is no data name, the shorter one is mentioned",
       leveled({{"0.MS2", "bill Ledger: note the receipt number.\n"}, {"01.MS1", "order bill\n"}}),
       {}},
      // A minispec speaks of its process's own data flows only; data of
      // another process in it is a leak between processes (Yourdon, on
      // minispecs).
      {"data that another process has, or that no flow carries",
       [] {
         // Process 3 is added with its own flows and minispec so that "inspection report" belongs
         // to another process, while "refund notice" is defined but carried by no flow.
         files f = leveled({{"0.MS2",
                             "bill Ledger receipt: compare with the inspection report\n"
                             "and print a refund notice.\n"},
                            {"01.MS1", "order bill\n"},
                            {"0.MS3", "Read the inspection report, send an inspection note.\n"}});
         // Appended after F4, so diagram 0's existing line numbers stay as they are.
         f["0.DFD"] +=
             "P3,Inspect,2000,7000,500\nF5,inspection report,E1,P3,0,0,0\n"
             "F6,inspection note,P3,E1,0,0,0\n";
         f["data.dct"] +=
             "inspection report = PRIMITIVE.\ninspection note = PRIMITIVE.\n"
             "refund notice = PRIMITIVE.\n";
         return f;
       }(),
       {"0.MS2:1 minispec-foreign-data: the minispec of process 2 \"Pay\" names \"inspection "
        "report\", which no flow of the process carries",
        "0.MS2:2 minispec-foreign-data: the minispec of process 2 \"Pay\" names \"refund "
        "notice\", which no flow of the process carries"}},
      {"allowed on purpose in the diagram file",
       [] {
         files f = leveled({{"0.MS2", "bill Ledger\n"}, {"01.MS1", "order bill\n"}});
         // The allow line names the rule and process P2 and gives its reason after "--"; the
         // finding is still returned, marked allowed with that reason, by the check helper.
         f["0.DFD"] =
             "* sakit: allow minispec-output-unmade P2 -- receipts come later\n" + f["0.DFD"];
         return f;
       }(),
       {"0.MS2:1 minispec-output-unmade: output \"receipt\" of process 2 \"Pay\" never appears in "
        "its minispec (allowed: receipts come later)"}},
  };
  // The same selection is passed to every case below and to the ignore-case check at the end.
  rule_selection quiet;
  quiet.disabled.insert("store-write-only");  // the ledger is only written here
  for (const auto& c : cases) EXPECT_EQ(check(c.project, {}, quiet), c.expected) << c.what;
  // -i makes the dictionary ignore letter case, and the minispecs with it.
  files shouted = leveled({{"0.MS2", "Take the Invoice, send a receipt to the LEDGER.\n"},
                           {"01.MS1", "For each ORDER: make the Bill.\n"}});
  // With ignore_case the wrong-case names "Invoice", "LEDGER", "ORDER" and "Bill" all count as
  // mentions, so the findings of the case-sensitive run disappear.
  EXPECT_EQ(check(shouted, {}, quiet, true), findings_t{});
}
