// The analysis document as PostScript: a title page and contents, the
// diagrams in leveled order as TOLVEX draws them, each followed by the
// minispecs of its processes, the dictionary as BRANNOX lays it out and the
// findings; with pdfmarks for an outline and links that Ghostscript's
// pdfwrite turns into PDF navigation.
#pragma once

#include <string>
#include <vector>

#include "sa/project/project.h"
#include "tools/sakit/findings.h"

struct document_settings {
  std::string title;     // the project's title unless given
  std::string date;      // as the title page shows it
  std::string prologue;  // TOLVEX's prologue text
};

// The PostScript of the whole document (Latin-1 text in ISO 8859-1 encoded
// fonts). `p` must have the geometry of every diagram.
std::string analysis_document(const project& p, const std::vector<finding>& findings,
                              const document_settings& settings);

// "-1" before "0" before "0.1" before "0.2" before "0.10": the order of
// levels, each number's parts compared as numbers.
bool leveled_before(const std::string& a, const std::string& b);
