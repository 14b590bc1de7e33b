// The files `sakit layout` wrote into a folder, and the model they came
// from. Each diagram file's first line names its model (a path relative to
// the folder), so the commands run in the folder can read the model, the
// analyst's source, instead of the files made from it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sa/model/model.h"

// The names in the current folder that `wanted` takes, in name order.
std::vector<std::string> files_here(const std::function<bool(const std::string&)>& wanted);
// The diagram files (*.DFD) of the current folder.
std::vector<std::string> diagram_files_here();

// True when the file's first line says the layout wrote it.
bool laid_out_by_us(const std::string& path);

// The model a laid-out file's first line names; none for any other line.
std::optional<std::string> model_named_by_mark(const std::string& first_line);

// The diagram as the layout wrote it into `directory` before, if it did.
std::optional<model_diagram> earlier_drawing(const std::string& directory,
                                             const std::string& number);

// The path from `directory` to `model_file`, as the mark names it: relative
// when one can be found, otherwise absolute.
std::string model_path_from(const std::string& directory, const std::string& model_file);

// What the current folder's diagram files say about their model.
struct folder_source {
  // The model to read in place of the files (as a path from the folder);
  // empty when the files are to be read.
  std::string model;
  // Why the files are read although they name a model: said once by the
  // command. Empty when there is nothing to say (a folder of files written
  // by hand, or the model is read).
  std::string note;
};

// Every diagram file of the current folder laid out from one model: that
// model, if it is there and no file was changed since the layout wrote it
// (the folder's record holds each file's hash). A folder with any diagram
// file written by hand, or files from two models, is read file by file.
folder_source source_of_folder();
