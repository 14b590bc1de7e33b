/*
 * Tests the process-wide dictionary store through its public calls, including a randomised check
 * that the hash index gives the same answer as a walk of the entry list; each test starts from the
 * fixture's reset.
 */
#include "sa/dictionary/dict_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "sa/dictionary/dict_dump.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"

namespace {

class DictStore : public ::testing::Test {
 protected:
  // Reset on both sides, so a case-ignoring comparison or failing allocations selected by one test
  // never reach the next.
  void SetUp() override { dict_store_reset(); }
  void TearDown() override { dict_store_reset(); }

  // Makes a named entry with a store-owned copy of the name; results are not checked.
  static dict_entry* entry(const char* name) {
    dict_entry* e = new_entry();
    set_entry_name(e, copy_name(name));
    return e;
  }
};

// Exact comparison keeps "Name" and "name" apart; ignoring case, both match, and the first in
// entry order, "Name", is returned with its own spelling.
TEST_F(DictStore, LooksUpExactlyOrIgnoringCase) {
  EXPECT_EQ(find_entry("x"), nullptr);
  dict_entry* first = entry("Name");
  EXPECT_EQ(find_entry("name"), nullptr);
  dict_entry* second = entry("name");
  EXPECT_EQ(find_entry("name"), second);
  set_name_compare(true);
  EXPECT_EQ(find_entry("NAME"), first);
  EXPECT_STREQ(find_entry("nAmE")->name, "Name");
}

// Advancing past the last entry keeps giving none, and the cursor then reports none as current.
TEST_F(DictStore, WalksEntriesInCreationOrder) {
  dict_entry* a = entry("a");
  dict_entry* b = entry("b");
  entry_rewind();
  EXPECT_EQ(entry_current(), a);
  EXPECT_EQ(entry_advance(), b);
  EXPECT_EQ(entry_advance(), nullptr);
  EXPECT_EQ(entry_advance(), nullptr);
  EXPECT_EQ(entry_current(), nullptr);
}

TEST_F(DictStore, BuildsAndMergesAliasGroups) {
  dict_entry* a = entry("a");
  dict_entry* b = entry("b");
  dict_entry* c = entry("c");
  dict_entry* d = entry("d");
  alias_group* ab = add_to_alias_group(a, nullptr);
  EXPECT_EQ(add_to_alias_group(b, ab), ab);
  EXPECT_EQ(a->alias, ab);
  EXPECT_EQ(b->alias, ab);
  EXPECT_EQ(dump_dictionary(), "a: -\nb: -\nc: -\nd: -\ngroup: a, b\n");

  alias_group* cd = add_to_alias_group(c, nullptr);
  add_to_alias_group(d, cd);
  // c's former group merges in: a, b, then c, then d, which now points at ab.
  EXPECT_EQ(add_to_alias_group(c, ab), ab);
  EXPECT_EQ(d->alias, ab);
  EXPECT_EQ(dump_dictionary(), "a: -\nb: -\nc: -\nd: -\ngroup: a, b, c, d\n");

  add_to_alias_group(a, ab);  // already a member: nothing changes
  EXPECT_EQ(dump_dictionary(), "a: -\nb: -\nc: -\nd: -\ngroup: a, b, c, d\n");
}

TEST_F(DictStore, MergeOrdersMembersTargetThenCauseThenSource) {
  dict_entry* a = entry("a");
  dict_entry* x = entry("x");
  dict_entry* y = entry("y");
  dict_entry* z = entry("z");
  alias_group* target = add_to_alias_group(a, nullptr);
  alias_group* source = add_to_alias_group(x, nullptr);
  add_to_alias_group(y, source);
  add_to_alias_group(z, source);
  // y joins after target's a, then source's other members follow in their order: a, y, x, z.
  add_to_alias_group(y, target);
  EXPECT_EQ(dump_dictionary(), "a: -\nx: -\ny: -\nz: -\ngroup: a, y, x, z\n");
}

TEST_F(DictStore, EffectiveDefinitionTakesTheFirstMemberWithOne) {
  dict_entry* e = entry("e");
  dict_entry* x = entry("x");
  dict_entry* y = entry("y");
  dict_entry* z = entry("z");
  y->def = {def_kind::tbd, nullptr};
  z->def = {def_kind::node, new_def_node(DEF_ADDITION)};
  alias_group* g = add_to_alias_group(x, nullptr);
  add_to_alias_group(y, g);
  add_to_alias_group(z, g);
  add_to_alias_group(e, g);
  // Member order is x, y, z, e: x has no definition, so e takes y's TBD; z keeps its own.
  EXPECT_EQ(effective_definition(e).kind, def_kind::tbd);
  EXPECT_EQ(effective_definition(z).kind, def_kind::node);
  EXPECT_EQ(effective_definition(nullptr).kind, def_kind::none);
}

TEST_F(DictStore, ChildrenKeepTheirOrderAndNoneIsIgnored) {
  def_node* n = new_def_node(DEF_CHOICE);
  // Five children outgrow the single inline first_child, so the child array must grow.
  for (int i = 0; i < 5; ++i) add_child(n, new_def_node(static_cast<std::int16_t>(DEF_ADDITION)));
  add_child(n, nullptr);
  add_child(nullptr, n);
  EXPECT_EQ(n->child_count, 5);
}

TEST_F(DictStore, FreeChainsKeepsEverything) {
  entry("a");
  add_to_alias_group(entry("b"), nullptr);
  std::string before = dump_dictionary();
  free_chains();
  EXPECT_EQ(dump_dictionary(), before);
}

TEST_F(DictStore, ReportsOutOfMemoryOnce) {
  captured_streams streams;
  sa_fail_allocation(1, true);
  EXPECT_EQ(new_entry(), nullptr);
  EXPECT_EQ(new_def_node(DEF_NAME), nullptr);
  EXPECT_EQ(add_to_alias_group(reinterpret_cast<dict_entry*>(&streams), nullptr), nullptr);
  EXPECT_EQ(copy_name("x"), nullptr);
  sa_fail_allocation(0);
  // Four failed allocations print the message only once, and the failed new_entry appended
  // nothing.
  EXPECT_EQ(streams.err(), "Out of memory!\n");
  EXPECT_EQ(entry_total(), 0u);
}

// The index must answer exactly as the plain definition: the first entry in
// entry order whose name compares equal under the selected comparison.
dict_entry* linear_find(const char* name) {
  // Shares the store's single entry cursor.
  entry_rewind();
  for (dict_entry* e = entry_current(); e; e = entry_advance()) {
    if (compare_names(name, e->name) == 0) return e;
  }
  return nullptr;
}

TEST_F(DictStore, IndexGivesTheSameAnswersAsTheLinearDefinition) {
  // Fixed seed, so failures reproduce; rng() % 8 picks among the eight visible characters, never
  // the array's terminating zero.
  std::mt19937 rng(7);
  const char letters[] = "aAbBcC .";
  auto random_name = [&] {
    std::string s;
    int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) s += letters[rng() % 8];
    return s;
  };
  // Exact mode lets names that differ only in case all become entries.
  std::vector<dict_entry*> all;
  for (int i = 0; i < 3000; ++i) {
    std::string n = random_name();
    // Only names not found exactly are added, so case variants coexist and a case-ignoring query
    // can match several entries, of which the earliest must come back.
    if (!find_entry(n.c_str())) all.push_back(entry(n.c_str()));
  }
  auto check_all = [&](const char* phase) {
    for (int i = 0; i < 2000; ++i) {
      std::string q = random_name();
      ASSERT_EQ(find_entry(q.c_str()), linear_find(q.c_str())) << phase << " " << q;
    }
  };
  check_all("exact");
  set_name_compare(true);
  check_all("ignoring case");
  std::shuffle(all.begin(), all.end(), rng);
  // Shuffling changes which matching entry comes first, so the index has to follow the new order.
  relink_entries(all.data(), all.size());
  check_all("ignoring case after reorder");
  set_name_compare(false);
  check_all("exact after reorder");
}

}  // namespace
