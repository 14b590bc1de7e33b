// Writes a model (.sa) of DIAGRAMS diagrams (0, 0.1 .. 0.50, 0.1.1 ..) with
// 30 objects each: processes, externals, stores and the flows between them.
// With SHAPES, each diagram has that many shapes (at least 3) and half as
// many flows again: a busy diagram.
//
//   gen_model DIAGRAMS [SHAPES] > model.sa
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: gen_model DIAGRAMS [SHAPES]\n");
    return 2;
  }
  int diagrams = std::atoi(argv[1]);
  int processes = 10, externals = 3, stores = 3, flows = 14;
  if (argc == 3) {
    // At least three shapes, split evenly: 20 shapes give 5 externals, 5 stores, 10 processes and
    // 30 flows.
    int shapes = std::max(3, std::atoi(argv[2]));
    externals = stores = shapes / 4;
    processes = shapes - externals - stores;
    flows = shapes * 3 / 2;
  }
  // A fixed seed, so the same arguments always give the same model.
  std::mt19937 rng(11);
  const char* words[] = {"order",  "invoice", "payment", "customer", "stock",   "item",
                         "parcel", "request", "notice",  "report",   "account", "ledger"};
  auto word = [&] { return std::string(words[rng() % 12]); };
  int made = 0;
  // Numbers come out depth first: a = 0 gives only 0, then 0.1, 0.1.1 .. 0.1.50, 0.2, and so on up
  // to `diagrams` of them.
  for (int a = 0; a <= 50 && made < diagrams; ++a) {
    for (int b = 0; b <= 50 && made < diagrams; ++b) {
      if (a == 0 && b > 0) break;
      std::string number = "0";
      if (a > 0) number += "." + std::to_string(a);
      if (b > 0) number += "." + std::to_string(b);
      std::printf("diagram %s \"Diagram %s\"\n", number.c_str(), number.c_str());
      std::vector<std::string> ids;
      for (int i = 1; i <= processes; ++i) {
        std::printf("process %d \"%s %s\"\n", i, word().c_str(), word().c_str());
        ids.push_back(std::to_string(i));
      }
      for (int i = 1; i <= externals; ++i) {
        std::printf("external E%d \"%s\"\n", i, word().c_str());
        ids.push_back("E" + std::to_string(i));
      }
      for (int i = 1; i <= stores; ++i) {
        std::printf("store S%d \"%s file\"\n", i, word().c_str());
        ids.push_back("S" + std::to_string(i));
      }
      for (int i = 0; i < flows; ++i) {
        // Every flow starts at a process; a flow that would end where it starts is sent to E1
        // instead.
        std::string from = std::to_string(1 + rng() % processes), to = ids[rng() % ids.size()];
        if (to == from) to = "E1";
        std::printf("flow \"%s %d\" %s -> %s\n", word().c_str(), i, from.c_str(), to.c_str());
      }
      // A blank line ends each diagram.
      std::printf("\n");
      ++made;
    }
  }
  return 0;
}
