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

TEST(Arena, PrefaultingItsFreeStretchChangesNothingInIt) {
  // A reading thread prefaults the store's free memory while another writes
  // into it: what was written there must stay.
  arena a;
  auto* used = static_cast<unsigned char*>(a.allocate(64));
  ASSERT_NE(used, nullptr);
  std::memset(used, 0xA5, 64);
  char* start = a.free_start();
  char* end = a.free_end();
  ASSERT_LT(start, end);
  std::memset(start, 0x5A, static_cast<std::size_t>(end - start));
  prefault_for_writing(used, static_cast<std::size_t>(end - reinterpret_cast<char*>(used)));
  for (int i = 0; i < 64; ++i) ASSERT_EQ(used[i], 0xA5);
  for (char* p = start; p < end; ++p) ASSERT_EQ(static_cast<unsigned char>(*p), 0x5A);
  EXPECT_EQ(static_cast<char*>(a.allocate(8)), start);  // the next request comes from there
}

TEST(Arena, HonoursTheFailureHook) {
  arena a;
  sa_fail_allocation(1);
  EXPECT_EQ(a.allocate(8), nullptr);
  EXPECT_NE(a.allocate(8), nullptr);
}

}  // namespace
