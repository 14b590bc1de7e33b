// The dictionary tokens, scanned ahead of the parser.
//
// Scanning runs on a thread of its own, a few batches ahead; the parser then
// sees a window of the next tokens. Lookups of names land anywhere in a large
// store, so each name is announced to the store while it is still in the
// window, and the memory its lookup needs is on its way when the parser gets
// there. Each token keeps the line counter and got text that the scanner had
// right after scanning it, so the parser's messages are exactly those of a
// parser reading one token ahead.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "sa/dictionary/dict_lexer.h"

struct lookahead_token {
  dict_token type = dict_token::end;
  char name[dict_lexer::kMaxTokenText + 1] = {};  // names: the normalised text
  std::uint16_t name_size = 0;
  std::int16_t number = 0;  // numbers: the value
  std::uint64_t hash = 0;   // names: the store's lookup hash
  int line = 0;             // the line counter after this token
  bool sets_got = false;    // punctuation and numbers set the got text...
  char got[8] = {};         // ...to this
};

class token_lookahead {
 public:
  // Reads `in` to its end (or until destroyed); hashes names for a store
  // with exact or case-folded names. Small texts are scanned on the
  // caller's thread: a thread would cost more than it saves. All memory is
  // taken here (std::bad_alloc when there is none); scanning takes none.
  token_lookahead(text_reader& in, bool fold_case);
  ~token_lookahead();
  token_lookahead(const token_lookahead&) = delete;
  token_lookahead& operator=(const token_lookahead&) = delete;

  // The next token of the parser; end of input stays at the front for ever.
  const lookahead_token& front();
  void advance();

 private:
  static constexpr std::size_t kWindow = 16;
  static constexpr std::size_t kBatch = 2048;     // with a scanner thread
  static constexpr std::size_t kSmallBatch = 64;  // without one
  static constexpr std::size_t kBatches = 4;

  struct batch {
    std::vector<lookahead_token> tokens;  // sized up front
    std::size_t count = 0;
  };
  // The batches waiting on one side: never more than all of them, so a
  // fixed ring holds them without taking memory on the way.
  struct batch_queue {
    std::array<batch*, kBatches> slots{};
    std::size_t head = 0, size = 0;
    bool empty() const { return size == 0; }
    batch* front() const { return slots[head]; }
    void pop_front() {
      head = (head + 1) % kBatches;
      --size;
    }
    void push_back(batch* b) { slots[(head + size++) % kBatches] = b; }
  };

  void fill_window();
  lookahead_token& at(std::size_t i) { return window_[(head_ + i) % kWindow]; }
  void take_scanned(lookahead_token& into);

  void scan_batch(batch& b);  // on the scanner thread (or here, without one)
  void scanner();

  dict_lexer lex_;
  bool fold_case_;
  std::size_t batch_size_ = kSmallBatch;
  bool scanner_done_ = false;  // scanner side: end of input reached

  std::array<lookahead_token, kWindow> window_;
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;  // end of input is in the window

  std::array<batch, kBatches> batches_;
  batch* reading_ = nullptr;  // the batch the window takes tokens from
  std::size_t read_pos_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  batch_queue full_;
  batch_queue free_;
  bool stop_ = false;
  std::thread thread_;
};
