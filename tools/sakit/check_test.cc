// The rules of `sakit check` on small projects, one or two per rule: each
// case states every finding it expects, with its rule, place and name.
#include "tools/sakit/check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sa/diagram/dfd_reader.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/numbers/sautil.h"
#include "sa/project/name_meaning.h"
#include "sa/project/project.h"
#include "testing/captured_streams.h"
#include "testing/test_files.h"

namespace {

using files = std::map<std::string, std::string>;

// A small shop: the context diagram, diagram 0 and diagram 0.1 (the child of
// process 1), balanced and clean.
const char kContext[] =
    "T,Shop\n"
    "P0,Shop,5000,4000,800\n"
    "E1,Customer,1000,1000,500,300\n"
    "F1,order,E1,P0,0,0,0\n"
    "F2,invoice,P0,E1,0,0,0\n";
const char kDiagram0[] =
    "T,Shop\n"
    "E1,Customer,1000,1000,500,300\n"
    "P1,Take order,4000,2000,600\n"
    "P2,Bill,4000,5000,600\n"
    "S1,Orders,7000,3000,600,200,0\n"
    "F1,order,E1,P1,0,0,0\n"
    "F2,accepted order,P1,S1,0,0,0\n"
    "F3,accepted order,S1,P2,0,0,0\n"
    "F4,invoice,P2,E1,0,0,0\n";
const char kDiagram01[] =
    "T,Take order\n"
    "B1,0,1000\n"
    "P1,Check,3000,2000,600\n"
    "P2,File,6000,2000,600\n"
    "S1,Orders,8000,4000,600,200,0\n"
    "F1,order,B1,P1,0,0,0\n"
    "F2,checked order,P1,P2,0,0,0\n"
    "F3,accepted order,P2,S1,0,0,0\n";
const char kDictionary[] =
    "order = customer name + item.\n"
    "invoice = customer name + amount.\n"
    "accepted order = order + order date.\n"
    "checked order = order + check mark.\n"
    "Orders = { accepted order }.\n"
    "customer name = PRIMITIVE.\nitem = PRIMITIVE.\namount = PRIMITIVE.\n"
    "order date = PRIMITIVE.\ncheck mark = PRIMITIVE.\n";

files shop() {
  return {
      {"-.DFD", kContext}, {"0.DFD", kDiagram0}, {"01.DFD", kDiagram01}, {"data.dct", kDictionary}};
}

// Each finding as "FILE:LINE rule OBJECT name".
std::vector<std::string> check(const files& project_files, bool ignore_case = false,
                               const std::vector<std::string>& arguments = {},
                               const rule_selection& rules = {}) {
  scoped_temp_cwd cwd;
  for (const auto& [name, text] : project_files) write_file(name, text);
  captured_streams quiet;
  load_options options;
  options.ignore_case = ignore_case;
  project p = load_project(arguments, options);
  name_meanings meanings(p.has_dictionary);
  std::vector<std::string> out;
  for (const finding& f : check_project(p, meanings, rules)) {
    out.push_back(f.file + ":" + std::to_string(f.line) + " " + f.rule + " " + f.object + " " +
                  f.name);
  }
  return out;
}

using findings_t = std::vector<std::string>;

TEST(Check, TheCleanShopHasNoFindings) { EXPECT_EQ(check(shop()), findings_t{}); }

// An unnamed flow carries its store's records; between two stores, those of
// the store it comes from. Balancing and the minispec rules both ask here.
TEST(Check, AnUnnamedStoreFlowCarriesItsStoresRecords) {
  project_diagram d;
  d.objects.resize(5);
  d.objects[0].letter = d.objects[1].letter = 'S';
  d.objects[0].name = "Stock";
  d.objects[1].name = "Orders";
  d.objects[2].letter = 'P';
  for (int i : {3, 4}) d.objects[static_cast<std::size_t>(i)].letter = 'F';
  d.objects[3].source = 1, d.objects[3].destination = 0;  // Orders -> Stock
  d.objects[4].source = 2, d.objects[4].destination = 0;  // process -> Stock
  EXPECT_EQ(d.carried_name(d.objects[3]), "Orders");
  EXPECT_EQ(d.carried_name(d.objects[4]), "Stock");
  d.objects[4].name = "stock item";
  EXPECT_EQ(d.carried_name(d.objects[4]), "stock item");
  EXPECT_EQ(d.store_end(d.objects[4]), 0);
}

TEST(Check, Balancing) {
  const struct {
    const char* what;
    std::string file, append;  // lines added to a file of the shop
    std::string dictionary;    // added to the dictionary
    findings_t expected;
  } cases[] = {
      {"a parent input the child never takes",
       "-.DFD",
       "F3,complaint,E1,P0,0,0,0\n",
       "complaint = PRIMITIVE.\n",
       {"-.DFD:6 balance-missing-input F3 complaint"}},
      {"a parent output the child never makes",
       "-.DFD",
       "F3,receipt,P0,E1,0,0,0\n",
       "receipt = TBD.\n",
       {"-.DFD:6 balance-missing-output F3 receipt"}},
      {"a child input the parent lacks",
       "01.DFD",
       "B2,0,3000\nF4,coupon,B2,P1,0,0,0\n",
       "coupon = PRIMITIVE.\n",
       {"01.DFD:10 balance-extra-input F4 coupon"}},
      {"a child output the parent lacks",
       "01.DFD",
       "B2,0,3000\nF4,notice,P2,B2,0,0,0\n",
       "notice = TBD.\n",
       {"01.DFD:10 balance-extra-output F4 notice"}},
      {"a child flow that is a part of a parent flow",
       "01.DFD",
       "B2,0,3000\nF4,item,B2,P1,0,0,0\n",
       "",
       {}},
  };
  for (const auto& c : cases) {
    files f = shop();
    f[c.file] += c.append;
    f["data.dct"] += c.dictionary;
    EXPECT_EQ(check(f), c.expected) << c.what;
  }
}

// A parent flow may arrive in the child split into the parts the dictionary
// defines for it, under an alias, or as the alternatives of a choice.
TEST(Check, BalancingThroughTheDictionary) {
  auto child_with = [](const std::string& flows) {
    files f = shop();
    std::string d = kDiagram01;
    d.replace(d.find("F1,order,B1,P1,0,0,0\n"), 21, flows);
    f["01.DFD"] = d;
    return f;
  };
  // Split into its parts: balanced.
  EXPECT_EQ(check(child_with("F1,customer name,B1,P1,0,0,0\nF4,item,B1,P1,0,0,0\n")), findings_t{});
  // A required part missing: unbalanced.
  EXPECT_EQ(check(child_with("F1,item,B1,P1,0,0,0\n")),
            findings_t{"0.DFD:6 balance-missing-input F1 order"});
  // An alias of the parent's name.
  files alias = child_with("F1,purchase,B1,P1,0,0,0\n");
  alias["data.dct"] += "purchase = order.\n";
  EXPECT_EQ(check(alias), findings_t{});
  // The alternatives of a choice, all of them, then one.
  files choice = shop();
  choice["data.dct"] += "payment = [ cash | card ].\ncash = PRIMITIVE.\ncard = PRIMITIVE.\n";
  choice["-.DFD"] += "F3,payment,E1,P0,0,0,0\n";
  choice["0.DFD"] += "F5,cash,E1,P2,0,0,0\nF6,card,E1,P2,0,0,0\n";
  EXPECT_EQ(check(choice), findings_t{});
  choice["0.DFD"] = std::string(kDiagram0) + "F5,cash,E1,P2,0,0,0\n";
  EXPECT_EQ(check(choice), findings_t{"-.DFD:6 balance-partial F3 payment"});
  // A cycle in the dictionary leaves the balance through it undecided: a
  // datum that contains itself has no parts to count. The cycle is an error
  // of its own, at the definition that closes it.
  files cycle = shop();
  cycle["data.dct"] += "loop = again + x.\nagain = loop + y.\nx = PRIMITIVE.\ny = PRIMITIVE.\n";
  cycle["-.DFD"] += "F3,loop,E1,P0,0,0,0\n";
  cycle["0.DFD"] += "F5,x,E1,P2,0,0,0\n";
  EXPECT_EQ(check(cycle), (findings_t{"-.DFD:6 balance-undecided F3 loop",
                                      "data.dct:12 dictionary-cycle  again"}));
  // Without the dictionary names are compared as they are.
  files plain = child_with("F1,customer name,B1,P1,0,0,0\nF4,item,B1,P1,0,0,0\n");
  plain.erase("data.dct");
  EXPECT_EQ(check(plain), (findings_t{"0.DFD:6 balance-missing-input F1 order",
                                      "01.DFD:6 balance-extra-input F1 customer name",
                                      "01.DFD:7 balance-extra-input F4 item"}));
}

TEST(Check, StructureOfEachDiagram) {
  const struct {
    const char* what;
    std::string file, append, dictionary;
    findings_t expected;
  } cases[] = {
      {"black hole",
       "0.DFD",
       "P3,Sink,2000,7000,500\nF5,item,E1,P3,0,0,0\n",
       "",
       {"0.DFD:10 black-hole P3 Sink"}},
      {"miracle",
       "0.DFD",
       "P3,Source,2000,7000,500\nF5,amount,P3,E1,0,0,0\n",
       "",
       {"0.DFD:10 miracle P3 Source"}},
      {"gray hole",
       "0.DFD",
       "P3,Guess,2000,7000,500\nF5,item,E1,P3,0,0,0\nF6,amount,P3,E1,0,0,0\n",
       "",
       {"0.DFD:12 gray-hole F6 amount"}},
      {"two externals",
       "0.DFD",
       "E2,Friend,9000,1000,500,300\nF5,item,E1,E2,0,0,0\n",
       "",
       {"0.DFD:11 external-external F5 item"}},
      {"two stores",
       "0.DFD",
       "S2,Archive,9000,6000,600,200,0\nF5,accepted order,S1,S2,0,0,0\nF6,accepted "
       "order,S2,P2,0,0,0\n",
       "Archive = { accepted order }.\n",
       {"0.DFD:11 store-store F5 accepted order"}},
      // The store is inside diagram 0 (the context diagram shows none), so the
      // flow also enters the diagram unbalanced.
      {"an external and a store",
       "0.DFD",
       "F5,accepted order,E1,S1,0,0,0\n",
       "",
       {"0.DFD:10 balance-extra-input F5 accepted order",
        "0.DFD:10 external-store F5 accepted order"}},
      {"objects without flows",
       "0.DFD",
       "E2,Friend,9000,1000,500,300\nP3,Idle,2000,7000,500\nS2,Archive,9000,6000,600,200,0\n",
       "Archive = PRIMITIVE.\n",
       {"0.DFD:10 unconnected E2 Friend", "0.DFD:11 unconnected P3 Idle",
        "0.DFD:12 unconnected S2 Archive"}},
      {"a flow without a name",
       "0.DFD",
       "F5,,P1,P2,0,0,0\nF6,,P2,S1,0,0,0\n",
       "",
       {"0.DFD:10 unnamed-flow F5 "}},
      {"a child of a process that is not there",
       "07.DFD",
       "T,Lost\n",
       "",
       {"07.DFD:1 orphan-diagram  "}},
      {"what the reader reported",
       "0.DFD",
       "P1,Again,1,1,1\nF5,x,P1,P7,0,0,0\n",
       "",
       {"0.DFD:10 reader-problem  ", "0.DFD:11 reader-problem  ", "0.DFD:11 reader-problem  "}},
      {"a store without flows is not also read-only",
       "0.DFD",
       "S2,Archive,9000,6000,600,200,0\n",
       "Archive = PRIMITIVE.\n",
       {"0.DFD:10 unconnected S2 Archive"}},
  };
  for (const auto& c : cases) {
    files f = shop();
    f[c.file] += c.append;
    f["data.dct"] += c.dictionary;
    rule_selection with_gray_hole;
    with_gray_hole.enabled.insert("gray-hole");  // off by default
    EXPECT_EQ(check(f, false, {}, with_gray_hole), c.expected) << c.what;
  }
}

TEST(Check, TheContextDiagram) {
  files f = {{"-.DFD",
              "P0,A,1,1,1\nP1,B,1,1,1\nE1,C,1,1,1,1\nS1,D,1,1,1,1,0\n"
              "F1,x,E1,P0,0,0,0\nF2,y,P0,E1,0,0,0\nF3,z,P1,S1,0,0,0\nF4,w,S1,P1,0,0,0\n"}};
  EXPECT_EQ(check(f),
            (findings_t{"-.DFD:2 context-process-count P1 B", "-.DFD:4 context-store S1 D"}));
}

TEST(Check, ThroughTheWholeProject) {
  files f = shop();
  // "Orders" is written on 0 and 0.1 and read on 0; "Archive" is only read,
  // "Log" only written; "old order" and "entry" are not in the dictionary.
  f["0.DFD"] +=
      "S2,Archive,9000,6000,600,200,0\nF5,old order,S2,P2,0,0,0\n"
      "S3,Log,9000,7000,600,200,0\nF6,entry,P2,S3,0,0,0\n";
  f["data.dct"] += "Archive = TBD.\nLog = TBD.\n";
  EXPECT_EQ(
      check(f),
      (findings_t{"0.DFD:10 store-read-only S2 Archive", "0.DFD:11 not-in-dictionary F5 old order",
                  "0.DFD:12 store-write-only S3 Log", "0.DFD:13 not-in-dictionary F6 entry"}));
  // Letter case: with -i the diagram's "Item" is the dictionary's "item", a
  // part of the parent's "order".
  files upper = shop();
  upper["01.DFD"] += "B2,0,3000\nF4,Item,B2,P1,0,0,0\n";
  EXPECT_EQ(check(upper), (findings_t{"01.DFD:10 balance-extra-input F4 Item",
                                      "01.DFD:10 not-in-dictionary F4 Item"}));
  EXPECT_EQ(check(upper, true), findings_t{});
}

// Checking one diagram still balances it against its parent, which is read
// for that alone: nothing is reported about the parent's own structure.
TEST(Check, OneDiagramIsBalancedAgainstItsParent) {
  files f = shop();
  f["0.DFD"] += "E2,Friend,9000,1000,500,300\n";  // unconnected, but not asked about
  f["01.DFD"] += "B2,0,3000\nF4,coupon,B2,P1,0,0,0\n";
  f["data.dct"] += "coupon = PRIMITIVE.\n";
  EXPECT_EQ(check(f, false, {"0.1"}), findings_t{"01.DFD:10 balance-extra-input F4 coupon"});
}

// A finding's rule is an id the compiler checks; the table gives each its
// name, level and summary, once, in the order of the ids.
TEST(Check, EachRuleIsNamedOnceInTheTable) {
  const std::vector<rule_info>& rules = check_rules();
  ASSERT_EQ(rules.size(), static_cast<std::size_t>(rule_id::count));
  std::set<std::string> names;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(rules[i].id), i) << rules[i].name;
    EXPECT_TRUE(names.insert(rules[i].name).second) << rules[i].name;
    EXPECT_EQ(find_rule(rules[i].name), &rules[i]);
  }
}

}  // namespace
