#include "sa/platform/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

void advise_huge_pages(void* block, std::size_t size) {
  constexpr std::uintptr_t kHuge = 2u << 20;
  // The start is rounded up and the end down to 2 MB boundaries, so only whole huge pages are
  // advised. For example, a 3 MB block at 1 MB covers only 2 MB to 4 MB.
  auto start = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
