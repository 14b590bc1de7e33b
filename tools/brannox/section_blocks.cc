#include "tools/brannox/section_blocks.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"

namespace {

constexpr std::size_t kEntryAhead = 16;
constexpr std::size_t kDefinitionAhead = 10;
constexpr std::size_t kPartsAhead = 6;
constexpr std::size_t kNamesAhead = 3;

// Asks for the parts of a definition's top node; a part that names an entry
// is the entry's own reference node, so this asks for the entry and its
// name as well.
void prefetch_parts(const def_node* node) {
  for (int i = 0; i < node->child_count; ++i) {
    const char* part = reinterpret_cast<const char*>(node->children[i].node);
    __builtin_prefetch(part);
    __builtin_prefetch(part + 64);
  }
}

// Asks for the entries a definition names.
void prefetch_names(const def_node* node) {
  if (node == nullptr) return;
  for (int i = 0; i < node->child_count; ++i) {
    if (node->kind == DEF_NAME)
      prefetch_entry_and_name(node->children[i].entry);
    else
      prefetch_names(node->children[i].node);
  }
}

// Walks the positions of one section's entries in the order.
class member_cursor {
 public:
  // Over the positions [begin, end) of the order.
  member_cursor(const std::uint8_t* bits, std::size_t begin, std::size_t end, std::uint8_t bit)
      : bits_(bits), count_(end), bit_(bit), at_(begin) {
    skip();
  }
  bool done() const { return at_ >= count_; }
  std::size_t position() const { return at_; }
  void advance() {
    ++at_;
    skip();
  }
  // A copy `steps` entries further on.
  member_cursor ahead(std::size_t steps) const {
    member_cursor c = *this;
    for (std::size_t i = 0; i < steps && !c.done(); ++i) c.advance();
    return c;
  }

 private:
  void skip() {
    if (bits_ == nullptr) return;
    while (at_ < count_ && !(bits_[at_] & bit_)) ++at_;
  }
  const std::uint8_t* bits_;
  std::size_t count_;
  std::uint8_t bit_;
  std::size_t at_;
};

// Writes the section's entries among the positions [begin, end) of the order.
void write_range(formatted_writer& w, dict_entry* const* entries, const std::uint8_t* bits,
                 std::uint8_t bit, std::size_t begin, std::size_t end, entry_formatter format) {
  // Cursors over the section's entries: the entry to write, and others ahead
  // of it that ask for the entry, its definition, the definition's parts and
  // the names it refers to.
  member_cursor writing(bits, begin, end, bit);
  member_cursor entry = writing.ahead(kEntryAhead);
  member_cursor definition = writing.ahead(kDefinitionAhead);
  member_cursor parts = writing.ahead(kPartsAhead);
  member_cursor names = writing.ahead(kNamesAhead);
  for (; !writing.done(); writing.advance()) {
    if (!entry.done()) {
      __builtin_prefetch(entries[entry.position()]);
      entry.advance();
    }
    if (!definition.done()) {
      const dict_entry* soon = entries[definition.position()];
      if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
      definition.advance();
    }
    if (!parts.done()) {
      const dict_entry* soon = entries[parts.position()];
      if (soon->def.kind == def_kind::node && soon->def.node->kind != DEF_NAME)
        prefetch_parts(soon->def.node);
      parts.advance();
    }
    if (!names.done()) {
      const dict_entry* soon = entries[names.position()];
      if (soon->def.kind == def_kind::node) prefetch_names(soon->def.node);
      names.advance();
    }
    format(w, entries[writing.position()]);
  }
}

// Positions of the order a chunk covers when two threads share a section.
constexpr std::size_t kChunk = 4096;
// Chunks the helper may have laid out ahead of the writer.
constexpr std::size_t kHelperAhead = 4;
// Of every kRound chunks the helper lays out all but one. Measured on a
// million entries, one of two balances best: the writer's copying of the
// helper's text costs less than what the helper waits for otherwise.
constexpr std::size_t kRound = 2;
bool helpers_chunk(std::size_t chunk) { return chunk % kRound != 0; }
// The helper's k-th chunk, and the reverse.
std::size_t chunk_of_helper(std::size_t k) {
  return k / (kRound - 1) * kRound + 1 + k % (kRound - 1);
}
std::size_t helper_index(std::size_t chunk) {
  return chunk / kRound * (kRound - 1) + chunk % kRound - 1;
}

// A chunk laid out by the helper thread, waiting for the writer. Without
// memory for its text the writer lays it out itself.
struct laid_out_chunk {
  text_buffer text;
  bool ready = false;
};

// Lays a section out on two threads: this one writes some chunks straight
// to the output, a helper lays the others out in memory a few
// chunks ahead, and this one writes them in turn. Every entry starts and
// ends in the writer's state, so a chunk laid out by a copy of the writer is
// the text the writer itself would have written. False, with nothing
// written, when no helper thread can be had.
bool write_on_two_threads(formatted_writer& w, dict_entry* const* entries, std::size_t n,
                          const std::uint8_t* bits, std::uint8_t bit, entry_formatter format) {
  std::size_t chunks = (n + kChunk - 1) / kChunk;
  laid_out_chunk ring[kHelperAhead];
  std::mutex mutex;
  std::condition_variable changed;
  const formatted_writer start = w;
  auto range_of = [n](std::size_t chunk, std::size_t& begin, std::size_t& end) {
    begin = chunk * kChunk;
    end = begin + kChunk < n ? begin + kChunk : n;
  };
  auto helper_work = [&] {
    for (std::size_t k = 0; chunk_of_helper(k) < chunks; ++k) {
      laid_out_chunk& slot = ring[k % kHelperAhead];
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return !slot.ready; });
      }
      slot.text.clear();
      formatted_writer copy = start;
      copy.set_output(&slot.text);
      std::size_t begin, end;
      range_of(chunk_of_helper(k), begin, end);
      write_range(copy, entries, bits, bit, begin, end, format);
      std::lock_guard<std::mutex> lock(mutex);
      slot.ready = true;
      changed.notify_all();
    }
  };
  std::thread helper;
  try {
    helper = std::thread(helper_work);
  } catch (const std::exception&) {
    return false;
  }
  for (std::size_t c = 0; c < chunks; ++c) {
    std::size_t begin, end;
    range_of(c, begin, end);
    if (!helpers_chunk(c)) {
      write_range(w, entries, bits, bit, begin, end, format);
      continue;
    }
    laid_out_chunk& slot = ring[helper_index(c) % kHelperAhead];
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return slot.ready; });
    }
    if (slot.text.failed())
      write_range(w, entries, bits, bit, begin, end, format);
    else
      w.put_laid_out(slot.text.data(), slot.text.size());
    std::lock_guard<std::mutex> lock(mutex);
    slot.ready = false;
    changed.notify_all();
  }
  helper.join();
  return true;
}

}  // namespace

section_map::section_map(const entry_order& order, section_classifier classify) {
  dict_entry* const* entries = order.array();
  std::size_t n = order.size();
  if (entries == nullptr || n == 0) return;
  bits_ = static_cast<std::uint8_t*>(sa_alloc(n));
  if (bits_ == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kEntryAhead < n) __builtin_prefetch(entries[i + kEntryAhead]);
    bits_[i] = classify(entries[i]);
  }
}

section_map::~section_map() { sa_free(bits_); }

void write_section(formatted_writer& w, const entry_order& order, const section_map& map,
                   std::uint8_t bit, entry_formatter format) {
  dict_entry* const* entries = order.array();
  if (entries == nullptr) {  // no memory for the sorted order: list order
    entry_rewind();
    for (dict_entry* e = entry_current(); e; e = entry_advance()) format(w, e);
    return;
  }
  std::size_t n = order.size();
  // Sharing pays for large sections only; it needs every entry to start in
  // the writer's state, which the sections' headings leave at the margin.
  if (n >= 4 * kChunk && w.column() == w.margin() &&
      write_on_two_threads(w, entries, n, map.bits(), bit, format)) {
    return;
  }
  write_range(w, entries, map.bits(), bit, 0, n, format);
}
