#include "sa/platform/arena.h"

#include <cstring>

#include "sa/platform/huge_pages.h"
#include "sa/platform/memory.h"

struct arena::chunk {
  chunk* prev;
  std::size_t size;
};

namespace {
constexpr std::size_t kAlign = 8;
constexpr std::size_t kFirstChunk = 256 << 10;
constexpr std::size_t kLargestChunk = 64 << 20;
constexpr std::size_t kHeader = (sizeof(void*) * 2 + kAlign - 1) / kAlign * kAlign;
}  // namespace

void* arena::allocate(std::size_t size) {
  if (!sa_allocation_allowed()) return nullptr;
  size = (size + kAlign - 1) / kAlign * kAlign;
  if (size == 0) size = kAlign;
  if (size > left_) {
    // Chunks grow with the arena, so small stores stay small and large ones
    // take few, huge-page backed blocks.
    std::size_t chunk_bytes = chunks_ ? chunks_->size * 2 : kFirstChunk;
    if (chunk_bytes > kLargestChunk) chunk_bytes = kLargestChunk;
    std::size_t want = size > chunk_bytes / 4 ? size : chunk_bytes;
    // Once no chunk could be had, none is asked for again: under a memory
    // limit every later request would cost failing system calls.
    if (exhausted_) return nullptr;
    // This request has already passed the failure hook above. A smaller
    // chunk may still be had when a large one cannot.
    auto* c = static_cast<chunk*>(sa_alloc_unhooked(kHeader + want));
    while (c == nullptr && want / 2 >= size && want / 2 >= kFirstChunk) {
      want /= 2;
      c = static_cast<chunk*>(sa_alloc_unhooked(kHeader + want));
    }
    if (c == nullptr) {
      exhausted_ = true;
      return nullptr;
    }
    advise_huge_pages(c, kHeader + want);
    c->prev = chunks_;
    c->size = want;
    chunks_ = c;
    next_ = reinterpret_cast<char*>(c) + kHeader;
    left_ = want;
  }
  void* result = next_;
  next_ += size;
  left_ -= size;
  return result;
}

void arena::release() {
  while (chunks_) {
    chunk* prev = chunks_->prev;
    sa_free(chunks_);
    chunks_ = prev;
  }
  next_ = nullptr;
  left_ = 0;
  exhausted_ = false;
}
