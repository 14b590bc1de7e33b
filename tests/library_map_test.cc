// HACKING.md's map of the libraries against the build's own: every library
// and program of sa/ and tools/ with exactly the libraries it links, so the
// map a newcomer reads first cannot drift from the code.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "testing/run_program.h"
#include "testing/test_files.h"

namespace {

using library_map = std::map<std::string, std::set<std::string>>;

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

std::set<std::string> names_in(const std::string& list) {
  std::set<std::string> names;
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    name = trimmed(name);
    if (!name.empty()) names.insert(name);
  }
  return names;
}

// The build's map (written when the build is configured), external
// libraries under the names the map gives them.
library_map build_map() {
  const std::map<std::string, std::string> external = {
      {"Threads::Threads", "threads"},
      {"PkgConfig::GRAPHVIZ", "Graphviz"},
      {"nlohmann_json::nlohmann_json", "nlohmann-json"},
      {"PkgConfig::HTTPLIB", "cpp-httplib"},
      {"PkgConfig::QPDF", "qpdf"}};
  library_map map;
  std::stringstream in(read_file(SAKIT_LIBRARY_MAP));
  std::string line;
  while (std::getline(in, line)) {
    std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    std::set<std::string> links;
    for (const std::string& n : names_in(line.substr(arrow + 4))) {
      auto e = external.find(n);
      links.insert(e == external.end() ? n : e->second);
    }
    if (!links.empty()) map[line.substr(0, arrow)] = links;
  }
  return map;
}

// The map in HACKING.md's first code block: "[group]  a[, b] -> x, y".
library_map documented_map(const std::string& text) {
  library_map map;
  std::size_t start = text.find("```\n"), end = text.find("```\n", start + 4);
  std::stringstream in(text.substr(start + 4, end - start - 4));
  std::string line;
  while (std::getline(in, line)) {
    std::size_t arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    std::string left = trimmed(line.substr(0, arrow));
    std::size_t gap = left.rfind("  ");  // after the group's label
    if (gap != std::string::npos) left = trimmed(left.substr(gap));
    for (const std::string& name : names_in(left)) {
      map[name] = names_in(line.substr(arrow + 4));
    }
  }
  return map;
}

std::string differences(const library_map& documented, const library_map& built) {
  std::string out;
  for (const auto& [name, links] : built) {
    auto d = documented.find(name);
    if (d == documented.end()) {
      out += "HACKING.md has no line for " + name + "\n";
      continue;
    }
    for (const std::string& l : links) {
      if (!d->second.count(l)) out += "HACKING.md lacks " + name + " -> " + l + "\n";
    }
    for (const std::string& l : d->second) {
      if (!links.count(l)) out += "HACKING.md has " + name + " -> " + l + ", the build does not\n";
    }
  }
  for (const auto& [name, links] : documented) {
    if (!built.count(name)) out += "HACKING.md names " + name + ", which the build lacks\n";
  }
  return out;
}

TEST(LibraryMap, HackingMdNamesEveryEdgeTheBuildHas) {
  library_map built = build_map();
  ASSERT_GT(built.size(), 20u);
  std::string hacking = read_file(source_dir() + "/docs/HACKING.md");
  EXPECT_EQ(differences(documented_map(hacking), built), "");
  // A wrong edge planted in the map is found.
  std::string planted = hacking;
  planted.replace(planted.find("sakit_check  -> sakit_common"),
                  std::string("sakit_check  -> sakit_common").size(), "sakit_check  -> sakit_text");
  EXPECT_NE(differences(documented_map(planted), built), "");
}

}  // namespace
