// Times the diagram reader and the diagram file search.
//
//   diagram_bench read OBJECTS_PER_KIND DIAGRAMS   time per diagram read
//   diagram_bench expand FILES                     time to expand "0*"
//   diagram_bench files FILES OBJECTS_PER_KIND     writes that many diagrams here
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/gen_diagram.h"
#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Seconds from `start` to now, as a double, on the steady clock.
double since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

int bench_read(int per_kind, int diagrams) {
  // The text is generated once with seed 1 before the clock starts, so only parsing and freeing
  // are timed.
  std::string text = generate_diagram(per_kind, 1);
  FILE* quiet = std::fopen("/dev/null", "w");
  // Both streams go to /dev/null, so the reader's messages cost no terminal output inside the
  // timed loop.
  set_diag_streams(quiet, quiet);
  auto start = clock_type::now();
  for (int i = 0; i < diagrams; ++i) {
    text_reader in(text);
    parse_dfd(in);
    // Freed inside the loop, so every read starts from the same state and the freeing is timed
    // with it.
    free_object_lists();
  }
  double s = since(start);
  // Per-diagram time is s * 1e6 / diagrams: 0.5 s over 1000 diagrams prints 500.0 us.
  std::printf("read: %d diagrams of %d objects of each kind (%zu bytes): %.1f us per diagram\n",
              diagrams, per_kind, text.size(), s * 1e6 / diagrams);
  return 0;
}

// Diagram files 0, 0.x, 0.x.y, ... in the current directory until `files`
// of them exist, each holding `text`.
void write_diagram_files(int files, const std::string& text) {
  // 0.DFD counts as the first file, so files = 1 writes only it.
  std::ofstream("0.DFD") << text;
  int made = 1;
  for (int a = 0; a < 51 && made < files; ++a) {
    // -1 in b or c means that level is absent: (a, -1, -1) gives 0.a, (a, b, -1) gives 0.a.b, (a,
    // b, c) gives 0.a.b.c.
    for (int b = -1; b < 51 && made < files; ++b) {
      for (int c = -1; c < 51 && made < files; ++c) {
        // Skips numbers with a third level but no second, such as a = 2, b = -1, c = 5.
        if (b < 0 && c >= 0) continue;
        std::string number = "0." + std::to_string(a);
        if (b >= 0) number += "." + std::to_string(b);
        if (c >= 0) number += "." + std::to_string(c);
        std::ofstream(dfd_file_name(number.c_str())) << text;
        ++made;
      }
    }
  }
}

int bench_expand(int files) {
  namespace fs = std::filesystem;
  // The directory is named after this process's id and removed at the end, so concurrent runs keep
  // apart.
  fs::path dir = fs::temp_directory_path() / ("diagram_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path old = fs::current_path();
  fs::current_path(dir);
  write_diagram_files(files, "T,x\n");
  auto start = clock_type::now();
  // Only the expansion is timed; counting and freeing the list come after.
  char* list = expand_dfd_number("0", true);
  double s = since(start);
  int count = 0;
  // Walks the names with list_next until a null pointer or an empty name.
  for (const char* n = list; n && *n; n = list_next(n)) ++count;
  sa_free(list);
  fs::current_path(old);
  fs::remove_all(dir);
  std::printf("expand: \"0*\" over %d files: %.1f ms\n", count, s * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "read")
    return bench_read(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 3 && std::string(argv[1]) == "expand") return bench_expand(std::atoi(argv[2]));
  if (argc == 4 && std::string(argv[1]) == "files") {
    write_diagram_files(std::atoi(argv[2]), generate_diagram(std::atoi(argv[3]), 3));
    return 0;
  }
  std::fprintf(stderr,
               "usage: diagram_bench read OBJECTS_PER_KIND DIAGRAMS | expand FILES | "
               "files FILES OBJECTS_PER_KIND\n");
  return 2;
}
