// A diagram drawn as SVG, with the geometry TOLVEX draws it with: the same
// name splitting and width table, the same clipping of flows to circles and
// boxes, the same arrowheads, line codes, dashed control flows, store lines
// and captions as its prologue draws them. Text stays text; each object
// carries a <title> with its kind, number and name.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sa/project/project_diagram.h"

struct svg_options {
  // Where a process leads (its child diagram's page), or "" for nowhere.
  std::function<std::string(const project_diagram&, const project_object&)> process_link;
  // Where a flow's or store's name leads (its dictionary entry), or "".
  std::function<std::string(const std::string& name)> name_link;
  // Messages about objects (by id, "P3"), marked in the drawing.
  std::map<std::string, std::vector<std::string>> marks;
};

// The <svg> element of the diagram; it scales to the width it is given.
std::string diagram_svg(const project_diagram& d, const svg_options& options = {});

// Text for HTML and SVG: & < > " ' as entities, bytes 128-255 (the diagram
// files' Latin-1) as UTF-8.
std::string xml_text(const std::string& text);
