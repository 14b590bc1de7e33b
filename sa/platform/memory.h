// Heap blocks of the kit's libraries.
//
// Every block carries a header that links it into one list of live blocks and
// guard words before and after the caller's bytes, so `sa_heap_check` examines
// something real: it walks the list and verifies every guard. Tests can make a
// chosen allocation fail to reach the out-of-memory paths.
#pragma once

#include <cstddef>

// A zero-filled block of `size` bytes, or nullptr when memory runs out (or the
// failure hook says so). Release it with sa_free.
void* sa_alloc(std::size_t size);

// As sa_alloc, but not subject to the failure hook: for containers (the
// arena) that have already consulted the hook for the request they serve.
void* sa_alloc_unhooked(std::size_t size);

// Releases a block from sa_alloc; nullptr is ignored.
void sa_free(void* block);

// Outcome of walking the live blocks.
enum class heap_status { ok, empty, bad_start, bad_node };
heap_status sa_heap_check();

// Test hook: the n-th allocation from now fails (1 = the next one), and so
// does every allocation after it while `keep_failing` is set. n = 0 turns the
// hook off. Arena requests count as allocations too.
void sa_fail_allocation(long n, bool keep_failing = false);

// True when the hook made an allocation fail since it was last set.
bool sa_failure_hook_fired();

// Consumes one allocation from the failure hook: false when this allocation
// must fail. Used by every allocating function of the kit.
bool sa_allocation_allowed();

// Number of live blocks (for leak checks in tests).
std::size_t sa_live_blocks();
