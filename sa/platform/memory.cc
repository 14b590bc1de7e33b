/*
 * Each block joins a doubly linked list, headed by first_block, with a head guard in its header
 * and a tail guard after the caller's bytes. sa_heap_check walks that list and checks the guards.
 * New blocks go to the front of the list, and sa_free unlinks a block through its own prev and
 * next. A countdown failure hook is consulted by sa_alloc, and by the arena before it asks for a
 * chunk through sa_alloc_unhooked.
 */
#include "sa/platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::uint64_t kHeadGuard = 0x5AC17B10C4EADULL;
constexpr std::uint64_t kTailGuard = 0x7A11AB1E5AC17ULL;

// The header lies just before the caller's bytes: sa_alloc returns h + 1, and sa_free steps back
// one header.
struct block_header {
  block_header* prev;
  block_header* next;
  std::size_t size;
  std::uint64_t guard;
};

block_header* first_block = nullptr;
std::size_t live_blocks = 0;
// fail_countdown counts down to the allocation that must fail, failing keeps failing after it when
// that was asked for, and fired records that the hook acted.
long fail_countdown = 0;
bool fail_forever = false;
bool failing = false;
bool fired = false;

unsigned char* tail_of(block_header* h) {
  return reinterpret_cast<unsigned char*>(h + 1) + h->size;
}

bool block_sound(block_header* h) {
  if (h->guard != kHeadGuard) return false;
  std::uint64_t tail;
  // The tail is copied rather than dereferenced, because `size` need not be a multiple of 8 and
  // the tail word may be unaligned.
  std::memcpy(&tail, tail_of(h), sizeof tail);
  return tail == kTailGuard;
}

}  // namespace

bool sa_allocation_allowed() {
  if (failing) return false;
  // With n = 2 the first call leaves 1 and passes, and the second reaches 0 and fails. The
  // countdown then stays at 0, so later calls pass unless failing is set.
  if (fail_countdown > 0 && --fail_countdown == 0) {
    failing = fail_forever;
    fired = true;
    return false;
  }
  return true;
}

void sa_fail_allocation(long n, bool keep_failing) {
  fail_countdown = n;
  fail_forever = keep_failing;
  failing = false;
  fired = false;
}

bool sa_failure_hook_fired() { return fired; }

void* sa_alloc(std::size_t size) {
  if (!sa_allocation_allowed()) return nullptr;
  return sa_alloc_unhooked(size);
}

void* sa_alloc_unhooked(std::size_t size) {
  // Checked before the sum, so that a huge `size` cannot wrap around to a small calloc.
  if (size > SIZE_MAX - sizeof(block_header) - sizeof(kTailGuard)) return nullptr;
  auto* h =
      static_cast<block_header*>(std::calloc(1, sizeof(block_header) + size + sizeof(kTailGuard)));
  if (h == nullptr) return nullptr;
  h->size = size;
  h->guard = kHeadGuard;
  std::memcpy(tail_of(h), &kTailGuard, sizeof kTailGuard);
  h->next = first_block;
  if (first_block) first_block->prev = h;
  first_block = h;
  ++live_blocks;
  return h + 1;
}

void sa_free(void* block) {
  if (block == nullptr) return;
  block_header* h = static_cast<block_header*>(block) - 1;
  if (h->prev)
    h->prev->next = h->next;
  else
    first_block = h->next;
  if (h->next) h->next->prev = h->prev;
  --live_blocks;
  std::free(h);
}

heap_status sa_heap_check() {
  if (first_block == nullptr) return heap_status::empty;
  // The list's first block must be sound and have no predecessor.
  if (!block_sound(first_block) || first_block->prev != nullptr) return heap_status::bad_start;
  for (block_header* h = first_block; h->next; h = h->next) {
    // Every later block must be sound and point back to the block before it.
    if (!block_sound(h->next) || h->next->prev != h) return heap_status::bad_node;
  }
  return heap_status::ok;
}

std::size_t sa_live_blocks() { return live_blocks; }
