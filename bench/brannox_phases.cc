// Times BRANNOX's phases separately on one dictionary file: read, sort, write.
//
//   brannox_phases data.dct [WRITES]
//
// With WRITES, the sorted store is written that many times and the best
// time is given: one write is too short to compare two ways of writing on a
// machine whose speed varies from second to second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/text/text_reader.h"
#include "tools/brannox/formatted_writer.h"
#include "tools/brannox/pretty_sections.h"

namespace {

// The resident size now and at its peak so far, in MB.
void print_memory(const char* when) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return;
  char line[256];
  long rss = 0, peak = 0;
  while (std::fgets(line, sizeof line, f)) {
    std::sscanf(line, "VmRSS: %ld", &rss);
    std::sscanf(line, "VmHWM: %ld", &peak);
  }
  std::fclose(f);
  std::printf("  %-12s resident %6.1f MB, peak %6.1f MB\n", when, static_cast<double>(rss) / 1024,
              static_cast<double>(peak) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: brannox_phases DICTIONARY [WRITES]\n");
    return 2;
  }
  using clock = std::chrono::steady_clock;
  auto seconds = [](clock::time_point a, clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
  };
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) return 1;
  FILE* out = std::fopen("/dev/null", "w");
  auto t0 = clock::now();
  {
    auto reader = std::make_unique<text_reader>(in);
    read_dictionary(*reader);
  }
  auto t1 = clock::now();
  print_memory("after read");
  entry_order order = sort_for_sections();
  auto t2 = clock::now();
  print_memory("after sort");
  int writes = argc == 3 ? std::atoi(argv[2]) : 1;
  double best_write = 0;
  for (int i = 0; i < writes; ++i) {
    auto start = clock::now();
    formatted_writer w(out);
    write_sections(w, order);
    std::fflush(out);
    double took = seconds(start, clock::now());
    if (i == 0 || took < best_write) best_write = took;
  }
  print_memory("after write");
  std::printf("entries %d  read %.3f s  sort %.3f s  write %.4f s\n", dict_entry_count,
              seconds(t0, t1), seconds(t1, t2), best_write);
  return 0;
}
