// Reading and pretty-printing a dictionary when memory runs out at any
// allocation at all: every operator new of this test program asks the same
// failure hook as the kit's own heap blocks, so the hook reaches the
// standard library's allocations too. No run may throw or crash; memory
// that runs out is reported once, and the run goes on with what it has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/platform/memory.h"
#include "testing/captured_streams.h"
#include "tools/brannox/entry_order.h"
#include "tools/brannox/pretty_sections.h"

void* operator new(std::size_t size) {
  if (!sa_allocation_allowed()) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (!sa_allocation_allowed()) return nullptr;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
  return operator new(size, t);
}
// Not inlined: GCC would otherwise see free() called on what "new" returned
// and warn, though this new is malloc.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }

namespace {

struct pretty_run {
  bool hook_fired;
  std::string messages;
  std::string output;
};

// Reads `text` and writes its sections, with the n-th allocation failing.
pretty_run pretty_print_failing_at(const std::string& text, long n, bool keep_failing) {
  dict_store_reset();
  dict_reader_reset();
  set_name_compare(false);
  captured_streams streams;
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  formatted_writer w(out);
  text_reader in(text);
  pretty_run r;
  sa_fail_allocation(n, keep_failing);
  {
    read_dictionary(in);
    entry_order order = sort_entries();
    write_sections(w, order);
  }
  r.hook_fired = sa_failure_hook_fired();
  sa_fail_allocation(0);
  std::fclose(out);
  r.output.assign(buffer, size);
  std::free(buffer);
  r.messages = streams.err();
  free_chains();
  return r;
}

TEST(OutOfMemory, EveryAllocationOfReadingAndPrettyPrintingMayFail) {
  std::string text =
      "customer order = customer name + 1{ order item }40000 + [ card | cash ] + ( note ).\n"
      "order item = a rather long product name that no short string holds + quantity.\n"
      "cash = PRIMITIVE.\ncard = TBD.\nnote = remark = comment.\nremark = TBD.\n"
      "alias\\*with\\\\escapes = customer name.\n";
  const pretty_run whole = pretty_print_failing_at(text, 0, false);
  ASSERT_EQ(whole.messages, "");
  int failing_runs = 0;
  for (long n = 1;; ++n) {
    bool reached = false;
    for (bool keep_failing : {false, true}) {
      SCOPED_TRACE("allocation " + std::to_string(n) + (keep_failing ? " and on" : ""));
      pretty_run r = pretty_print_failing_at(text, n, keep_failing);
      reached = reached || r.hook_fired;
      if (!r.hook_fired) {
        EXPECT_EQ(r.output, whole.output);
        continue;
      }
      ++failing_runs;
      // Once at the most: the sort goes without its memory silently and
      // leaves the entries in the order they were read.
      EXPECT_TRUE(r.messages.empty() || r.messages == "Out of memory!\n") << r.messages;
      // Every section is written, whatever could be built.
      EXPECT_NE(r.output.find("\n***ALIASES***\n\n"), std::string::npos) << r.output;
    }
    if (!reached) break;
  }
  EXPECT_GT(failing_runs, 10);  // the hook met the reader, the sort and the writer
}

}  // namespace
