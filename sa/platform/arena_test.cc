/*
 * Tests the arena. Ten thousand 200-byte requests fill several growing chunks, and each result
 * must be aligned and zeroed. Leaving the scope must bring the live block count back to where it
 * started.
 */
#include "sa/platform/arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sa/platform/huge_pages.h"
#include "sa/platform/memory.h"

namespace {

TEST(Arena, GivesAlignedZeroedStorageAndReleasesEveryChunk) {
  std::size_t before = sa_live_blocks();
  {
    arena a;
    for (int i = 0; i < 10000; ++i) {
      auto* p = static_cast<unsigned char*>(a.allocate(200));
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
      EXPECT_EQ(p[0] | p[199], 0);
      p[0] = p[199] = 1;
    }
    void* big = a.allocate(5u << 20);  // larger than a chunk
    EXPECT_NE(big, nullptr);
    EXPECT_GT(sa_live_blocks(), before);
  }
  EXPECT_EQ(sa_live_blocks(), before);
}

TEST(Arena, HonoursTheFailureHook) {
  arena a;
  sa_fail_allocation(1);
  EXPECT_EQ(a.allocate(8), nullptr);
  // The hook refuses a request before any chunk is asked for, so exhausted_ stays unset and the
  // next request succeeds.
  EXPECT_NE(a.allocate(8), nullptr);
}

}  // namespace
