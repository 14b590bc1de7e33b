#include "sa/dictionary/token_lookahead.h"

#include <system_error>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_index.h"
#include "sa/platform/huge_pages.h"

token_lookahead::token_lookahead(text_reader& in, bool fold_case)
    : lex_(in), fold_case_(fold_case), batches_(new batch[kBatches]) {
  // The parser starts on an empty batch, so its first token takes one.
  current_ = &batches_[kBatches - 1];
  // A thread pays for large texts only, and only for texts that are there to
  // be read: a pipe's writer could keep it waiting after the parser gave up.
  if (in.size_hint() < kThreadFrom) return;
  // The threads poll for each other: that pays only with a processor each.
  if (std::thread::hardware_concurrency() < 2) return;
  try {
    thread_ = std::thread([this] { scanner(); });
  } catch (const std::system_error&) {
    // No thread: take_batch scans on the parser's thread.
  }
}

token_lookahead::~token_lookahead() {
  if (!thread_.joinable()) return;
  stop_.store(true, std::memory_order_release);
  thread_.join();
}

namespace {

// Polls `ready` until it holds, first briefly, then giving the processor
// away between polls.
template <typename Ready>
void wait_until(Ready ready) {
  for (int spins = 0; !ready(); ++spins) {
    if (spins > 64) std::this_thread::yield();
  }
}

}  // namespace

bool token_lookahead::scan(batch& b) {
  b.count = 0;
  std::size_t used = 0;  // of the name room
  bool more = true;
  while (more && b.count < kBatch && used + dict_lexer::kNameRoom <= kNameBytes) {
    scanned_token& t = b.tokens[b.count++];
    lex_.next(t, b.names + used);
    if (t.type == dict_token::name) used += t.name_size + 1u;
    more = t.type != dict_token::end;
  }
  // Names are hashed once the batch is scanned: a name read back word by
  // word right after it was stored byte by byte would stall on every word.
  for (std::size_t i = 0; i < b.count; ++i) {
    scanned_token& t = b.tokens[i];
    if (t.type == dict_token::name) t.hash = name_index::hash(t.name_text(), fold_case_);
  }
  return more;
}

void token_lookahead::scanner() {
  for (std::size_t i = 0;; ++i) {
    // Batch i takes the memory of batch i - kBatches, and the batch the
    // parser reads stays untouched: wait until the parser has taken the
    // batch after the one that used it.
    wait_until([&] {
      return stop_.load(std::memory_order_acquire) ||
             i + 1 < taken_.load(std::memory_order_acquire) + kBatches;
    });
    if (stop_.load(std::memory_order_acquire)) return;
    bool more = scan(batches_[i % kBatches]);
    scanned_.store(i + 1, std::memory_order_release);
    if (!more) return;
    prefault_store_memory();
  }
}

void token_lookahead::prefault_store_memory() {
  // The two ends may come from different moments; a stretch made of them
  // is still only prefaulted, which changes no memory.
  auto start = reinterpret_cast<std::uintptr_t>(memory_start_.load(std::memory_order_relaxed));
  auto end = reinterpret_cast<std::uintptr_t>(memory_end_.load(std::memory_order_relaxed));
  if (start == 0 || end <= start) return;
  if (prefaulted_to_ < start || prefaulted_to_ > end) prefaulted_to_ = start;  // a new stretch
  std::uintptr_t wanted = end - start > kPrefaultAhead ? start + kPrefaultAhead : end;
  if (wanted <= prefaulted_to_) return;
  prefault_for_writing(reinterpret_cast<const void*>(prefaulted_to_), wanted - prefaulted_to_);
  prefaulted_to_ = wanted;
}

void token_lookahead::take_batch() {
  std::size_t taking = taken_.load(std::memory_order_relaxed);
  batch& b = batches_[taking % kBatches];
  if (thread_.joinable())
    wait_until([&] { return scanned_.load(std::memory_order_acquire) > taking; });
  else
    scan(b);
  if (thread_.joinable()) {
    memory_stretch free = store_free_memory();
    memory_start_.store(free.start, std::memory_order_relaxed);
    memory_end_.store(free.end, std::memory_order_relaxed);
  }
  taken_.store(taking + 1, std::memory_order_release);
  current_ = &b;
  next_ = 0;
  look_up(b);
}

void token_lookahead::look_up(batch& b) {
  std::size_t names = 0;
  for (std::size_t i = 0; i < b.count; ++i) {
    b.found[i] = nullptr;
    const scanned_token& t = b.tokens[i];
    if (t.type != dict_token::name) continue;
    requests_[names] = {t.name, t.hash};
    token_of_[names++] = static_cast<std::uint16_t>(i);
  }
  find_entries(requests_.data(), names, found_.data());
  for (std::size_t i = 0; i < names; ++i) b.found[token_of_[i]] = found_[i];
}
