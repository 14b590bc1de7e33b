// The dictionary tokens, scanned in batches ahead of the parser.
//
// Lookups of names land anywhere in a large store, and waiting for each in
// turn would dominate reading: once a batch is scanned, all of its names are
// looked up in one pass that asks for the memory of later lookups while it
// does the current one. The parser still takes one token at a time, and a
// name the pass did not find (it may be made by an earlier token of the
// batch) is looked up again when the parser gets to it. Each token keeps the
// line counter and got text that the scanner had right after scanning it, so
// the parser's messages are exactly those of a parser reading one token
// ahead. Scanning runs on a thread of its own, a few batches ahead of the
// parser; the lookups stay on the parser's thread, which alone touches the
// store. The batches are taken when the lookahead is made (std::bad_alloc
// when there is no memory for them). Small texts, texts of unknown size,
// texts for which no thread can be had and machines with one processor
// have the parser's thread scan.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "sa/dictionary/dict_lexer.h"
#include "sa/dictionary/dict_store.h"

class token_lookahead {
 public:
  // Reads `in` to its end (or until the lookahead goes); hashes names for a
  // store with exact or case-folded names.
  token_lookahead(text_reader& in, bool fold_case);
  token_lookahead(const token_lookahead&) = delete;
  token_lookahead& operator=(const token_lookahead&) = delete;
  // Stops the scanner and waits for it.
  ~token_lookahead();

  // The next token of the parser; end of input stays at the front for ever.
  const scanned_token& front() {
    if (next_ == current_->count) take_batch();
    return current_->tokens[next_];
  }
  // For a name at the front: the entry the store had for it when its batch
  // was taken, or none (then the parser looks it up itself).
  dict_entry* front_entry() const { return current_->found[next_]; }
  void advance() {
    if (next_ == current_->count) take_batch();
    if (current_->tokens[next_].type != dict_token::end) ++next_;
  }

 public:
  // Texts of this size or more are scanned ahead of the parser.
  static constexpr std::size_t kThreadFrom = 1 << 20;  // bytes of text

 private:
  static constexpr std::size_t kBatch = 1024;
  // Batches in flight: the scanner's pauses (a read, a prefault) must not
  // empty them. With four the parser waited 6% of its time, with eight
  // hardly at all.
  static constexpr std::size_t kBatches = 8;

  // The tokens and their names packed together, so that a batch stays in
  // the nearest cache while it is scanned, hashed, looked up and parsed, and
  // little memory moves from the scanning thread to the parser's.
  static constexpr std::size_t kNameBytes = 32768;
  struct batch {
    std::array<scanned_token, kBatch> tokens;
    std::array<dict_entry*, kBatch> found;
    std::size_t count = 0;
    char names[kNameBytes];
  };

  // Scans the next batch into `b`; false once the end was scanned.
  bool scan(batch& b);
  void scanner();
  // The scanner's part in the store's memory (see memory_start_).
  void prefault_store_memory();
  static constexpr std::size_t kPrefaultAhead = 2 << 20;
  // Takes the next scanned batch and looks its names up.
  void take_batch();
  void look_up(batch& b);

  dict_lexer lex_;
  bool fold_case_;
  std::uintptr_t prefaulted_to_ = 0;  // the scanner's: the end of what it prefaulted
  // The parser's thread's room for a batch's lookups.
  alignas(64) std::array<lookup_request, kBatch> requests_;
  std::array<std::uint16_t, kBatch> token_of_;
  std::array<dict_entry*, kBatch> found_;
  std::unique_ptr<batch[]> batches_;
  // What each thread changes often lies on cache lines of its own: a line
  // both use passes between their processors at every change.
  alignas(64) batch* current_;
  std::size_t next_ = 0;

  // The two threads wait for each other by polling: a batch takes
  // microseconds, far less than putting a thread to sleep and waking it.
  alignas(64) std::atomic<std::size_t> scanned_{0};  // batches scanned so far...
  alignas(64) std::atomic<std::size_t> taken_{0};    // ...and taken by the parser
  std::atomic<bool> stop_{false};
  // The store's free memory as the parser saw it when it took its last
  // batch: the scanner prefaults what the parser will write next, so that
  // the parser does not stop at every fresh page the store takes.
  std::atomic<char*> memory_start_{nullptr};
  std::atomic<char*> memory_end_{nullptr};
  std::thread thread_;  // not joinable when there is no scanning thread
};
