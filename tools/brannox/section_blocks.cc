#include "tools/brannox/section_blocks.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <thread>

#include "sa/dictionary/dict_store.h"

namespace {

constexpr std::size_t kBlock = 8192;
constexpr std::size_t kAhead = 16;

// Lays out entries [begin, end), asking for each entry and its definition a
// little before it is reached: they lie anywhere in memory.
void format_range(formatted_writer& w, dict_entry* const* entries, std::size_t begin,
                  std::size_t end, entry_formatter format) {
  for (std::size_t i = begin; i < end; ++i) {
    if (i + kAhead < end) __builtin_prefetch(entries[i + kAhead]);
    if (i + kAhead / 2 < end) {
      const dict_entry* soon = entries[i + kAhead / 2];
      if (soon->def.kind == def_kind::node) __builtin_prefetch(soon->def.node);
    }
    format(w, entries[i]);
  }
}

struct laid_out_block {
  char* text = nullptr;
  std::size_t size = 0;
  bool done = false;
};

void format_block(const formatted_writer& start, dict_entry* const* entries, std::size_t begin,
                  std::size_t end, entry_formatter format, laid_out_block& out) {
  FILE* memory = open_memstream(&out.text, &out.size);
  if (memory == nullptr) return;
  formatted_writer w = start;
  w.set_output(memory);
  format_range(w, entries, begin, end, format);
  out.done = std::fclose(memory) == 0;
}

// Writes a block laid out in memory, or lays it out here when that failed.
void emit(formatted_writer& w, laid_out_block& block, dict_entry* const* entries, std::size_t begin,
          std::size_t end, entry_formatter format) {
  if (block.done)
    w.put_laid_out(block.text, block.size);
  else
    format_range(w, entries, begin, end, format);
  std::free(block.text);
}

}  // namespace

void write_section(formatted_writer& w, const entry_order& order, entry_formatter format) {
  dict_entry* const* entries = order.array();
  std::size_t n = order.size();
  if (entries == nullptr) {
    entry_rewind();
    for (dict_entry* e = entry_current(); e; e = entry_advance()) format(w, e);
    return;
  }
  if (n < 2 * kBlock || w.column() != w.margin()) {
    format_range(w, entries, 0, n, format);
    return;
  }
  for (std::size_t start = 0; start < n; start += 2 * kBlock) {
    std::size_t middle = std::min(start + kBlock, n);
    std::size_t end = std::min(start + 2 * kBlock, n);
    laid_out_block first, second;
    std::thread helper;
    try {
      helper =
          std::thread(format_block, std::cref(w), entries, middle, end, format, std::ref(second));
    } catch (const std::exception&) {
      // No thread (or no memory for one): the second block is laid out
      // here instead.
    }
    format_block(w, entries, start, middle, format, first);
    if (helper.joinable()) helper.join();
    emit(w, first, entries, start, middle, format);
    emit(w, second, entries, middle, end, format);
  }
}
