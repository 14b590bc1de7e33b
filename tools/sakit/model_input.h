// Reading a model text (.sa) as the commands take it.
#pragma once

#include <string>
#include <vector>

#include "sa/model/model.h"
#include "sa/project/project.h"
#include "tools/sakit/outcome.h"

// True for an argument that names a model text rather than a diagram.
bool is_model_argument(const std::string& arg);

// The model file in text mode; stops (2) when it cannot be read.
outcome read_model_file(const std::string& name, std::string& text);

// Reads and parses a model file: goes on with `m` filled; stops with 1 and
// the model's errors (FILE:LINE:COLUMN: message), or with 2 when the file
// cannot be read.
outcome load_model(const std::string& name, std::string& text, model& m);

// A project from a model file for the commands that read one instead of
// diagram files: every diagram laid out first when `lay_out_diagrams` (the
// drawings need positions). The same statuses as load_model; a diagram
// that cannot be laid out is a model error. With `drawings_folder`, each
// diagram keeps the drawing the layout wrote there.
outcome load_model_as_project(const std::string& name, const load_options& options,
                              bool lay_out_diagrams, project& p,
                              const char* drawings_folder = nullptr);

// Said, with status 2, when a command that reads a project finds no
// diagram file and was given no model.
constexpr const char* kNoDiagramsHere =
    "sakit: no diagram files here (give a model file or run in a project folder)";

// What check, site and svg load from their arguments: a project of diagram
// files, or of one model text (MODEL.sa) when that is the argument or when
// the folder's files were laid out from it (and not changed since). Goes on
// when `p` is ready, with its load problems as lines to show.
outcome load_for_command(const std::vector<std::string>& arguments, const load_options& options,
                         bool lay_out_diagrams, project& p);
