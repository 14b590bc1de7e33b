#include "sa/dictionary/token_lookahead.h"

#include "sa/dictionary/dict_store.h"

void token_lookahead::fill_batch() {
  count_ = 0;
  next_ = 0;
  std::array<lookup_request, kBatch> requests;
  std::array<std::uint16_t, kBatch> slot_of;
  std::size_t names = 0;
  while (count_ < kBatch) {
    scanned_token& t = batch_[count_];
    lex_.next(t);
    found_[count_] = nullptr;
    if (t.type == dict_token::name) {
      requests[names] = {t.name, t.hash};
      slot_of[names++] = static_cast<std::uint16_t>(count_);
    }
    ++count_;
    if (t.type == dict_token::end) break;
  }
  std::array<dict_entry*, kBatch> entries;
  find_entries(requests.data(), names, entries.data());
  for (std::size_t i = 0; i < names; ++i) found_[slot_of[i]] = entries[i];
}
