/*
 * Tests of the object lists: number order and both links after enlist, the cases enlist and delist
 * refuse and their messages, lookup by number and by type letter, release of objects and route
 * arrays, and allocation failure. Every test builds on the global lists, so TearDown frees them
 * and the next test starts with empty lists; streams_ holds what was written to the error stream,
 * for comparing messages.
 */
#include "sa/diagram/dfdutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sa/platform/memory.h"
#include "testing/captured_streams.h"

namespace {

// Keeps only the low 8 bits of `number`, as the object's field does for a number read from a file.
dfd_object* object(std::uint8_t kind, int number) {
  dfd_object* o = new_object(kind);
  o->number = static_cast<std::uint8_t>(number);
  return o;
}

// Numbers in list order, each followed by a space (for example "2 2 5 9 "). Also checks every
// backward link, so a list whose previous pointers disagree with its next pointers fails the test.
std::string numbers_of(const dfd_object* first) {
  std::string out;
  const dfd_object* prev = nullptr;
  for (const dfd_object* o = first; o; prev = o, o = o->next) {
    EXPECT_EQ(o->previous, prev) << "backward link of " << int(o->number);
    out += std::to_string(o->number) + " ";
  }
  return out;
}

class ObjectLists : public ::testing::Test {
 protected:
  void TearDown() override { free_object_lists(); }
  captured_streams streams_;
};

// Objects with equal numbers stay in the order they were enlisted, because enlist puts an object
// after every object whose number is not greater than its own.
TEST_F(ObjectLists, EnlistKeepsNumberOrderAndInsertionOrderOfEquals) {
  dfd_object* first_two = object(OBJ_PROCESS, 2);
  dfd_object* second_two = object(OBJ_PROCESS, 2);
  for (dfd_object* o : {object(OBJ_PROCESS, 5), first_two, object(OBJ_PROCESS, 9), second_two}) {
    EXPECT_EQ(enlist(&process_list, o), 0);
  }
  EXPECT_EQ(numbers_of(process_list), "2 2 5 9 ");
  EXPECT_EQ(process_list, first_two);
  EXPECT_EQ(first_two->next, second_two);
  // 1 is below every number present, so the object becomes the new head, and no message is
  // written.
  EXPECT_EQ(enlist(&process_list, object(OBJ_PROCESS, 1)), 0);  // in front, silently
  EXPECT_EQ(numbers_of(process_list), "1 2 2 5 9 ");
  EXPECT_EQ(streams_.err(), "");
}

TEST_F(ObjectLists, RefusesToEnlistTheLastObjectTwiceOrWithoutAList) {
  dfd_object* last = object(OBJ_FLOW, 7);
  enlist(&flow_list, object(OBJ_FLOW, 3));
  enlist(&flow_list, last);
  // The last object is already at its own insertion point, so enlist returns 1, writes a message
  // naming its kind and number, and leaves the list as "3 7 ".
  EXPECT_EQ(enlist(&flow_list, last), 1);
  EXPECT_EQ(numbers_of(flow_list), "3 7 ");
  dfd_object* stray = object(OBJ_STORE, 1);
  EXPECT_EQ(enlist(nullptr, stray), 1);
  // Without a list the object belongs to no list, so the test releases it itself.
  sa_free(stray);
  EXPECT_EQ(streams_.err(),
            "INTERNAL ERROR: FILE DUPLICATE:  Attempt to re-enlist same object (Flow 7) twice!  "
            "Ignoring item.\nINTERNAL ERROR:  Enlist called with NULL list!\n");
}

TEST_F(ObjectLists, DelistTakesOutOnlyTheListsOwnObject) {
  dfd_object* a = object(OBJ_STORE, 1);
  dfd_object* b = object(OBJ_STORE, 2);
  dfd_object* c = object(OBJ_STORE, 3);
  for (dfd_object* o : {a, b, c}) enlist(&store_list, o);
  EXPECT_EQ(delist(&store_list, b), b);
  EXPECT_EQ(numbers_of(store_list), "1 3 ");
  EXPECT_EQ(delist(&store_list, a), a);
  EXPECT_EQ(numbers_of(store_list), "3 ");
  // c is in store_list, not external_list, so delist returns none and writes its message.
  EXPECT_EQ(delist(&external_list, c), nullptr);
  EXPECT_EQ(streams_.err(),
            "INTERNAL ERROR: Attempt to delist object from wrong or invalid list\n");
  // Delisted objects are no longer released with the lists; c is still listed and is freed in
  // TearDown.
  sa_free(a);
  sa_free(b);
}

TEST_F(ObjectLists, FindsByNumberAndTypeLetter) {
  enlist(&description_list, object(OBJ_DESCRIPTION, 4));
  // 300 & 0xFF is 44, so the object is stored with number 44.
  dfd_object* big = object(OBJ_PROCESS, 300 & 0xFF);  // the file said 300
  enlist(&process_list, big);
  EXPECT_NE(lookup_object('D', 4), nullptr);
  EXPECT_EQ(lookup_object('T', 4), nullptr);
  // 300 lies outside 0..255 and finds nothing, although 300 was truncated to 44 in the stored
  // object.
  EXPECT_EQ(find_object(process_list, 300), nullptr);
  EXPECT_EQ(find_object(process_list, 44), big);
  EXPECT_EQ(find_object(nullptr, 1), nullptr);
}

TEST_F(ObjectLists, FreeReleasesObjectsAndRouteArraysExactlyOnce) {
  std::size_t before = sa_live_blocks();
  // On empty lists nothing is released, so the live block count stays the same.
  free_object_lists();
  EXPECT_EQ(sa_live_blocks(), before);

  dfd_object* r1 = object(OBJ_ROUTE, 1);
  dfd_object* r2 = object(OBJ_ROUTE, 2);
  enlist(&route_list, r1);
  enlist(&route_list, r2);
  // Both flows share the route points r1 and r2. The count returns to `before` only if each point
  // is released once through route_list and each flow's array is released once.
  for (std::uint8_t kind : {OBJ_FLOW, OBJ_CONTROL_FLOW}) {
    dfd_object* f = object(kind, 1);
    f->route_points = static_cast<dfd_object**>(sa_alloc(2 * sizeof(dfd_object*)));
    f->route_points[0] = r1;
    f->route_points[1] = r2;
    f->route_count = 2;
    enlist(kind == OBJ_FLOW ? &flow_list : &control_flow_list, f);
  }
  enlist(&boundary_list, object(OBJ_BOUNDARY, 1));
  free_object_lists();
  EXPECT_EQ(sa_live_blocks(), before);
  for (dfd_object* l : {process_list, external_list, store_list, boundary_list, route_list,
                        flow_list, control_flow_list, description_list}) {
    EXPECT_EQ(l, nullptr);
  }
}

TEST_F(ObjectLists, OutOfMemoryGivesNoObject) {
  // The next allocation fails, so new_object returns none after the out-of-memory message.
  sa_fail_allocation(1);
  EXPECT_EQ(new_object(OBJ_PROCESS), nullptr);
  EXPECT_EQ(streams_.err(), "Out of memory for new objects!\n");
}

}  // namespace
