// Shape statements of generated model texts, shared by the layout's tests and
// its benchmark so that both draw the same kind of diagram. Header only: the
// benchmark builds without the test libraries.
#pragma once

#include <string>
#include <vector>

// The words generated names are made of.
inline constexpr const char* kGeneratedWords[] = {"order",  "invoice", "payment", "customer",
                                                  "stock",  "item",    "parcel",  "request",
                                                  "notice", "report",  "account", "ledger"};
inline constexpr int kGeneratedWordCount = 12;

// `processes` processes (numbered from 1), externals E1.. and stores S1..,
// named from `word`, in that order; their ids are appended to `ids`.
template <typename Word>
std::string generated_shapes(int processes, int externals, int stores, Word& word,
                             std::vector<std::string>& ids) {
  std::string text;
  for (int i = 1; i <= processes; ++i) {
    text += "process " + std::to_string(i) + " \"" + word() + " " + word() + "\"\n";
    ids.push_back(std::to_string(i));
  }
  for (int i = 1; i <= externals; ++i) {
    text += "external E" + std::to_string(i) + " \"" + word() + "\"\n";
    ids.push_back("E" + std::to_string(i));
  }
  for (int i = 1; i <= stores; ++i) {
    text += "store S" + std::to_string(i) + " \"" + word() + " file\"\n";
    ids.push_back("S" + std::to_string(i));
  }
  return text;
}
