// Running a row of independent pieces of work on every core, while the
// results are taken one by one in their order.
#pragma once

#include <cstddef>
#include <functional>

// Runs `work(k)` for k = 0, 1, ... below `count`, some at once on threads of
// their own, and calls `take(k)` on the calling thread in the order of k,
// each once `work(k)` is done. When `take` returns false, no more work is
// started, what was started ahead is waited for, and no later result is
// taken: what the caller sees is what running the work one by one would
// have given. What a piece of work throws is thrown from here when its turn
// to be taken comes. `threads` counts the caller's own (1 runs everything
// on it, in order).
void run_ahead(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& work,
               const std::function<bool(std::size_t)>& take);

// The threads worth running layout work on: the machine's cores, at most 4.
unsigned layout_threads();
