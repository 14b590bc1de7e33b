#include "sa/dictionary/token_lookahead.h"

#include <cstring>
#include <exception>
#include <utility>

#include "sa/dictionary/dict_store.h"
#include "sa/dictionary/name_index.h"

namespace {

// The got texts are a character, "Number" or "Unknown": all fit.
void copy_got(char (&to)[8], const char* from) {
  std::size_t i = 0;
  for (; i + 1 < sizeof to && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

}  // namespace

token_lookahead::token_lookahead(text_reader& in, bool fold_case)
    : lex_(in), fold_case_(fold_case) {
  for (batch& b : batches_) free_.push_back(&b);
  constexpr std::size_t kWorthAThread = 1 << 20;
  std::size_t size = in.size_hint();
  bool threaded = size == 0 || size >= kWorthAThread;
  if (threaded) batch_size_ = kBatch;
  for (batch& b : batches_) b.tokens.resize(batch_size_);
  if (!threaded) return;
  try {
    thread_ = std::thread(&token_lookahead::scanner, this);
  } catch (const std::exception&) {
    // Without a thread (or the memory for one) the batches are scanned
    // here, when needed.
  }
}

token_lookahead::~token_lookahead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void token_lookahead::scan_batch(batch& b) {
  b.count = 0;
  while (b.count < batch_size_ && !scanner_done_) {
    lookahead_token& t = b.tokens[b.count++];
    t.type = lex_.next();
    t.line = lex_.line();
    t.sets_got = false;
    switch (t.type) {
      case dict_token::end:
        scanner_done_ = true;
        break;
      case dict_token::name: {
        const std::string& name = lex_.name();  // at most kMaxTokenText long
        t.name_size = static_cast<std::uint16_t>(name.size());
        std::memcpy(t.name, name.c_str(), name.size() + 1);
        t.hash = name_index::hash(t.name, fold_case_);
        break;
      }
      case dict_token::tbd:
      case dict_token::primitive:
        break;
      default:
        t.number = lex_.number();
        t.sets_got = true;
        copy_got(t.got, lex_.got());
        break;
    }
  }
}

void token_lookahead::scanner() {
  while (!scanner_done_) {
    batch* b;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || !free_.empty(); });
      if (stop_) return;
      b = free_.front();
      free_.pop_front();
    }
    scan_batch(*b);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      full_.push_back(b);
    }
    changed_.notify_all();
  }
}

void token_lookahead::take_scanned(lookahead_token& into) {
  if (reading_ == nullptr || read_pos_ == reading_->count) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (reading_) free_.push_back(reading_);
    if (thread_.joinable()) {
      changed_.notify_all();
      changed_.wait(lock, [this] { return !full_.empty(); });
      reading_ = full_.front();
      full_.pop_front();
    } else {
      reading_ = free_.front();
      free_.pop_front();
      scan_batch(*reading_);
    }
    read_pos_ = 0;
  }
  // Only the used part of the name buffer is copied.
  const lookahead_token& from = reading_->tokens[read_pos_++];
  into.type = from.type;
  into.number = from.number;
  into.hash = from.hash;
  into.line = from.line;
  into.sets_got = from.sets_got;
  std::memcpy(into.got, from.got, sizeof into.got);
  into.name_size = from.name_size;
  std::memcpy(into.name, from.name, from.type == dict_token::name ? from.name_size + 1u : 1u);
}

void token_lookahead::fill_window() {
  while (size_ < kWindow && !ended_) {
    lookahead_token& t = at(size_);
    take_scanned(t);
    if (t.type == dict_token::end) ended_ = true;
    if (t.type == dict_token::name) prefetch_lookup(t.hash, false);
    ++size_;
  }
}

const lookahead_token& token_lookahead::front() {
  if (size_ == 0) fill_window();
  return at(0);
}

void token_lookahead::advance() {
  if (size_ == 0) fill_window();
  if (at(0).type == dict_token::end) return;
  head_ = (head_ + 1) % kWindow;
  --size_;
  fill_window();
  lookahead_token& middle = at(kWindow / 2);
  if (size_ > kWindow / 2 && middle.type == dict_token::name) prefetch_lookup(middle.hash, true);
}
