#include "sa/platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

void advise_huge_pages(void* block, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  auto start = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

void prefault_for_writing(const void* start, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::uintptr_t kPage = 4096;
  auto from = reinterpret_cast<std::uintptr_t>(start) & ~(kPage - 1);
  auto to = (reinterpret_cast<std::uintptr_t>(start) + size + kPage - 1) & ~(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)size;
#endif
}
