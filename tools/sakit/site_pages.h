// The pages of the site, as text: every name, title and definition escaped,
// nothing fetched from anywhere else.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "sa/project/project.h"
#include "tools/sakit/findings.h"

// The page of a diagram: "diagram-0.3.html", "diagram-context.html".
std::string diagram_page(const std::string& number);
// The project's title: the context diagram's (or diagram 0's) without a
// trailing "context"; "Project" when neither has one.
std::string project_title(const project& p);
// An anchor for a dictionary name.
std::string name_anchor(const std::string& name);

struct site_files {
  std::map<std::string, std::string> files;  // file name -> text
};

// True for the name of a file the site is made of: index.html,
// dictionary.html, site.css, search.js, diagram-NUMBER.html.
bool is_site_file_name(const std::string& name);
// True when the start of a file (its first 512 bytes) holds the mark every
// file of the site carries, so a run stopped part way is recognised.
bool has_site_mark(std::string_view head);

// Every file of the site for the project and its findings.
site_files make_site(const project& p, const std::vector<finding>& findings);
