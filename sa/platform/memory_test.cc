/*
 * Tests the guarded heap, the live block count, the failure hook and the memory figure. The first
 * test requires that no blocks are live when it starts.
 */
#include "sa/platform/memory.h"

#include <gtest/gtest.h>

#include "sa/platform/memory_figures.h"

namespace {

TEST(HeapCheck, ReportsEmptyOkAndTheCorruptBlock) {
  ASSERT_EQ(sa_heap_check(), heap_status::empty);
  void* first = sa_alloc(8);
  EXPECT_EQ(sa_heap_check(), heap_status::ok);
  void* second = sa_alloc(8);  // becomes the start of the block list
  EXPECT_EQ(sa_heap_check(), heap_status::ok);

  // Index 8 is the first byte past the 8 requested, so this corrupts first's tail guard. first is
  // no longer the list's start, so the check reports bad_node; damaging second instead reports
  // bad_start.
  static_cast<unsigned char*>(first)[8] ^= 0xFF;  // overrun into its tail guard
  EXPECT_EQ(sa_heap_check(), heap_status::bad_node);
  static_cast<unsigned char*>(first)[8] ^= 0xFF;

  static_cast<unsigned char*>(second)[8] ^= 0xFF;
  EXPECT_EQ(sa_heap_check(), heap_status::bad_start);
  static_cast<unsigned char*>(second)[8] ^= 0xFF;

  sa_free(first);
  sa_free(second);
  EXPECT_EQ(sa_heap_check(), heap_status::empty);
}

TEST(HeapBlocks, AreZeroFilledAndCounted) {
  std::size_t before = sa_live_blocks();
  auto* p = static_cast<unsigned char*>(sa_alloc(100));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(sa_live_blocks(), before + 1);
  sa_free(p);
  EXPECT_EQ(sa_live_blocks(), before);
}

TEST(FailureHook, FailsTheChosenAllocationOnlyUnlessAskedToKeepFailing) {
  // The second allocation fails and the third passes again, because keep_failing is false.
  sa_fail_allocation(2);
  void* a = sa_alloc(4);
  void* b = sa_alloc(4);
  void* c = sa_alloc(4);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  sa_fail_allocation(1, true);
  EXPECT_EQ(sa_alloc(4), nullptr);
  EXPECT_EQ(sa_alloc(4), nullptr);
  // n = 0 turns the hook off and also clears the failing state left by the call before.
  sa_fail_allocation(0);
  void* d = sa_alloc(4);
  EXPECT_NE(d, nullptr);
  for (void* p : {a, c, d}) sa_free(p);
}

TEST(MemoryFigures, ComeFromTheSystem) { EXPECT_GT(memory_available(), 0u); }

}  // namespace
