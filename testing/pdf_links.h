// A PDF read back with qpdf's JSON: where its links and outline lead.
#pragma once

#include <string>
#include <vector>

// The links of each page, as "page->target " (pages from 1), in page order.
std::string pdf_links(const std::string& file);

// The outline, depth first: each item as its depth (0 at the top), its title
// and the page it leads to.
struct outline_item {
  int depth = 0;
  std::string title;
  int page = 0;
};
std::vector<outline_item> pdf_outline(const std::string& file);
