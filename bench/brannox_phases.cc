// Times BRANNOX's phases separately on one dictionary file: read, sort, write.
//
//   brannox_phases data.dct
#include <chrono>
#include <cstdio>
#include <memory>

#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/text/text_reader.h"
#include "tools/brannox/formatted_writer.h"
#include "tools/brannox/pretty_sections.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brannox_phases DICTIONARY\n");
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
  entry_order order = sort_entries();
  auto t2 = clock::now();
  formatted_writer w(out);
  write_sections(w, order);
  std::fflush(out);
  auto t3 = clock::now();
  std::printf("entries %d  read %.3f s  sort %.3f s  write %.3f s\n", dict_entry_count,
              seconds(t0, t1), seconds(t1, t2), seconds(t2, t3));
  return 0;
}
