// The pages of the site, as text: every name, title and definition escaped,
// nothing fetched from anywhere else.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sa/project/project.h"
#include "tools/sakit/findings.h"

// The page of a diagram: "diagram-0.3.html", "diagram-context.html".
std::string diagram_page(const std::string& number);
// An anchor for a dictionary name.
std::string name_anchor(const std::string& name);

struct site_files {
  std::map<std::string, std::string> files;  // file name -> text
};

// Every file of the site for the project and its findings.
site_files make_site(const project& p, const std::vector<finding>& findings);
