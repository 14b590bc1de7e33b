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

// Entries of the section among positions of the order, gathered a block at a
// time so that the writer can look some entries ahead.
constexpr std::size_t kBlock = 1024;

// Writes the section's entries among the positions [begin, end) of the order.
void write_range(formatted_writer& w, dict_entry* const* entries, const std::uint8_t* bits,
                 std::uint8_t bit, std::size_t begin, std::size_t end, entry_formatter format) {
  const dict_entry* members[kBlock];
  while (begin < end) {
    std::size_t count = 0;
    for (; begin < end && count < kBlock; ++begin) {
      if (bits == nullptr || (bits[begin] & bit)) members[count++] = entries[begin];
    }
    // Ahead of the entry it writes, the writer asks for entries, their
    // definitions, the definitions' parts and the names these refer to.
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kEntryAhead < count) prefetch_entry_and_name(members[i + kEntryAhead]);
      if (i + kDefinitionAhead < count) {
        const dict_entry* soon = members[i + kDefinitionAhead];
        if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
      }
      if (i + kPartsAhead < count) {
        const dict_entry* soon = members[i + kPartsAhead];
        if (soon->def.kind == def_kind::node && soon->def.node->kind != DEF_NAME)
          prefetch_parts(soon->def.node);
      }
      if (i + kNamesAhead < count) {
        const dict_entry* soon = members[i + kNamesAhead];
        if (soon->def.kind == def_kind::node) prefetch_names(soon->def.node);
      }
      format(w, members[i]);
    }
  }
}

// Positions of the order a chunk covers when two threads share a section.
constexpr std::size_t kChunk = 1024;
// Chunks laid out in memory and not yet written, at most.
constexpr std::size_t kRing = 8;

// A chunk laid out in memory, waiting to be written. Without memory for its
// text the writer lays it out again itself. Each has cache lines of its own:
// the two threads fill neighbouring chunks at the same time, and a shared
// line would pass between them at every character.
struct alignas(64) laid_out_chunk {
  text_buffer text;
  bool ready = false;
};

// Lays a section out on two threads that take its chunks in turn, whichever
// is free: the helper lays each of its chunks out in memory; this thread
// writes the chunks in order, laying out one itself whenever the next to
// write is not ready (straight to the output when it is the next). Taking
// chunks as they come keeps both threads busy however their shares of the
// work differ (this one also writes everything out). Every entry starts and
// ends in the writer's state, so a chunk laid out by a copy of the writer is
// the text the writer itself would have written. False, with nothing
// written, when no helper thread can be had.
bool write_on_two_threads(formatted_writer& w, dict_entry* const* entries, std::size_t n,
                          const std::uint8_t* bits, std::uint8_t bit, entry_formatter format) {
  std::size_t chunks = (n + kChunk - 1) / kChunk;
  laid_out_chunk ring[kRing];
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next_to_take = 0;  // these two under the mutex
  std::size_t written = 0;
  const formatted_writer start = w;
  auto lay_out = [&](std::size_t chunk, formatted_writer& into) {
    std::size_t begin = chunk * kChunk;
    std::size_t end = begin + kChunk < n ? begin + kChunk : n;
    write_range(into, entries, bits, bit, begin, end, format);
  };
  auto lay_out_in_memory = [&](std::size_t chunk) {
    laid_out_chunk& slot = ring[chunk % kRing];
    slot.text.clear();
    formatted_writer copy = start;
    copy.set_output(&slot.text);
    lay_out(chunk, copy);
  };
  // A chunk may be taken once the ring has room for its text.
  auto can_take = [&] { return next_to_take < chunks && next_to_take < written + kRing; };
  auto helper_work = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return next_to_take >= chunks || can_take(); });
      if (next_to_take >= chunks) return;
      std::size_t chunk = next_to_take++;
      lock.unlock();
      lay_out_in_memory(chunk);
      lock.lock();
      ring[chunk % kRing].ready = true;
      changed.notify_all();
    }
  };
  std::thread helper;
  try {
    helper = std::thread(helper_work);
  } catch (const std::exception&) {
    return false;
  }
  std::unique_lock<std::mutex> lock(mutex);
  while (written < chunks) {
    laid_out_chunk& next = ring[written % kRing];
    if (next.ready) {
      lock.unlock();
      if (next.text.failed())
        lay_out(written, w);
      else
        w.put_laid_out(next.text.data(), next.text.size());
      lock.lock();
      next.ready = false;
      ++written;
      changed.notify_all();
    } else if (can_take()) {
      std::size_t chunk = next_to_take++;
      lock.unlock();
      if (chunk == written) {
        lay_out(chunk, w);
        lock.lock();
        ++written;
        changed.notify_all();
      } else {
        lay_out_in_memory(chunk);
        lock.lock();
        ring[chunk % kRing].ready = true;
      }
    } else {
      changed.wait(lock);
    }
  }
  lock.unlock();
  helper.join();
  return true;
}

}  // namespace

section_map::section_map(const entry_order& order, section_classifier classify) {
  bits_ = order.classes();
  dict_entry* const* entries = order.array();
  std::size_t n = order.size();
  if (bits_ != nullptr || entries == nullptr || n == 0) return;
  own_bits_ = static_cast<std::uint8_t*>(sa_alloc(n));
  if (own_bits_ == nullptr) return;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kEntryAhead < n) __builtin_prefetch(entries[i + kEntryAhead]);
    own_bits_[i] = classify(entries[i]);
  }
  bits_ = own_bits_;
}

section_map::~section_map() { sa_free(own_bits_); }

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
