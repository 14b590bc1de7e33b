// Writing a diagram of a model as a diagram file, in the format the diagram
// reader reads: the title, then one line per object in the order of the
// model, a flow after the objects it names.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sa/model/model.h"
#include "sa/model/model_reader.h"

// The first line of every file the layout writes: it tells an analyst's own
// file from one the layout may write again.
constexpr const char* kLaidOutMark = "* Laid out by sakit from ";
// What follows the model's path on that line.
constexpr const char* kLaidOutMarkEnd = ": change the model, not this file.";

// The file's text; every object must have its number and its geometry (a
// position; a process its radius, an external or store its size).
// `model_file` is named in the first line.
// A name as a diagram file holds it: a comma or asterisk would end it, so
// they get a backslash.
std::string file_name_text(const std::string& name);

// An allowance of the model carried into the file, after its object's line.
struct carried_allowance {
  std::string rule;
  std::string reason;
};
// `allowed` gives the allowances by the line of their object's statement.
std::string write_diagram_file(const model_diagram& d, const std::string& model_file,
                               const std::map<int, std::vector<carried_allowance>>& allowed = {});

// What the diagram file could not hold, each as an error at its statement in
// the model (at the diagram's, for what the layout added): a line longer than
// the diagram reader keeps (a flow through very many route points), a number
// past 255, a position, size or name outside the frame.
std::vector<model_error> diagram_file_errors(const model_diagram& d);
