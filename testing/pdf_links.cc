/*
 * Runs qpdf --json=2 on a PDF and walks the parsed JSON: page object ids are numbered from 1, each
 * page's annotations are resolved to the page they point at, and the outline tree is flattened
 * depth first.
 */
#include "testing/pdf_links.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "testing/run_program.h"

namespace {

nlohmann::json qpdf_json(const std::string& file) {
  program_run json = run_command("qpdf", {"--json=2", file}, ".");
  EXPECT_EQ(json.status, 0) << json.err;
  // With exceptions off, output that is not JSON gives a discarded value instead of throwing.
  return nlohmann::json::parse(json.out, nullptr, false);
}

void add_items(const nlohmann::json& items, int depth, std::vector<outline_item>& out) {
  for (const auto& item : items) {
    // value() supplies defaults, so an item without a title or destination gives "" and page 0.
    out.push_back({depth, item.value("title", ""), item.value("destpageposfrom1", 0)});
    if (item.contains("kids")) add_items(item["kids"], depth + 1, out);
  }
}

}  // namespace

std::string pdf_links(const std::string& file) {
  nlohmann::json doc = qpdf_json(file);
  auto objects = doc["qpdf"][1];  // a copy: a missing key fails, not asserts
  auto object = [&](const nlohmann::json& ref) {
    return objects["obj:" + ref.get<std::string>()]["value"];
  };
  std::map<std::string, int> page_of;
  for (std::size_t i = 0; i < doc["pages"].size(); ++i) {
    page_of[doc["pages"][i]["object"].get<std::string>()] = static_cast<int>(i) + 1;
  }
  std::string links;
  for (std::size_t i = 0; i < doc["pages"].size(); ++i) {
    nlohmann::json page = object(doc["pages"][i]["object"]);
    if (!page.contains("/Annots")) continue;
    // /Annots is either a reference to an array object, looked up through object(), or the array
    // itself.
    nlohmann::json annots = page["/Annots"].is_string() ? object(page["/Annots"]) : page["/Annots"];
    for (const auto& a : annots) {
      nlohmann::json link = a.is_string() ? object(a) : a;
      // A link's destination is /Dest, or else /D of its /A action; the destination's first
      // element names the target page object.
      nlohmann::json dest = link.contains("/Dest") ? link["/Dest"] : link["/A"]["/D"];
      links +=
          std::to_string(i + 1) + "->" + std::to_string(page_of[dest[0].get<std::string>()]) + " ";
    }
  }
  return links;
}

std::vector<outline_item> pdf_outline(const std::string& file) {
  std::vector<outline_item> items;
  nlohmann::json doc = qpdf_json(file);
  if (doc.contains("outlines")) add_items(doc["outlines"], 0, items);
  return items;
}
