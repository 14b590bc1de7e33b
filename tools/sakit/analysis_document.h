// The analysis document as PostScript: a title page and contents, the
// diagrams in leveled order as TOLVEX draws them, each followed by the
// minispecs of its processes, the dictionary as BRANNOX lays it out and the
// findings; and its outline and links, which are added to the PDF once
// Ghostscript has typeset the pages.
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

// A link of the document: a rectangle of one page, in the PDF's default
// user space (points from the page's lower left corner), and the place it
// leads to. Pages count from 1; `top` 0 shows the whole target page.
struct document_link {
  int page = 0;
  double llx = 0, lly = 0, urx = 0, ury = 0;
  int target_page = 0;
  int top = 0;
};

// An item of the outline, depth first; `depth` 0 at the top.
struct document_outline_item {
  std::string title;  // UTF-8
  int depth = 0;
  int page = 0;
  int top = 0;
};

// A line of a text page, in the PDF's default user space.
enum class text_face { body, heading, subheading, small };
struct placed_text {
  text_face face = text_face::body;
  double x = 0, y = 0;  // the start of the line's baseline
  std::string text;     // Latin-1
};

// A page of the document: a drawing, in PostScript, or a page of text.
struct document_page {
  std::string postscript;  // empty on a page of text
  std::vector<placed_text> texts;
};

// The document: its drawn pages as PostScript that can be typeset apart
// (each part with the same beginning and end), its pages of text, and the
// navigation that joins them.
struct analysis_pages {
  std::string title;  // UTF-8
  std::string head;   // the header, the prologue and the document's procedures
  std::vector<document_page> pages;
  std::string tail;
  std::vector<document_link> links;
  std::vector<document_outline_item> outline;

  // A PostScript document of the drawn pages among [from, to).
  std::string postscript(std::size_t from, std::size_t to) const;
};

// The size of a face on a text page: 9 pt Courier for the body, Helvetica
// Bold at 13 and 10 pt for headings, Helvetica at 8 pt for the page number.
inline double face_size(text_face face) {
  switch (face) {
    case text_face::heading:
      return 13;
    case text_face::subheading:
      return 10;
    case text_face::small:
      return 8;
    case text_face::body:
      break;
  }
  return 9;
}

// The whole document (Latin-1 text in ISO 8859-1 encoded fonts). `p` must
// have the geometry of every diagram.
analysis_pages analysis_document(const project& p, const std::vector<finding>& findings,
                                 const document_settings& settings);

// "-1" before "0" before "0.1" before "0.2" before "0.10": the order of
// levels, each number's parts compared as numbers.
bool leveled_before(const std::string& a, const std::string& b);
