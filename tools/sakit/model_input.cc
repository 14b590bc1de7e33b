/*
 * Turns a command's arguments into a project, from one model text or from diagram files.
 * load_for_command chooses the source. load_model_as_project reads and parses the model through
 * load_model and read_model_file, lays out each diagram when asked, and only then builds the
 * project, so a layout error is reported against the model's name.
 */
#include "tools/sakit/model_input.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/layout/layout.h"
#include "sa/model/model_reader.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/sakit/laid_out_files.h"
#include "tools/sakit/load_report.h"

bool is_model_argument(const std::string& arg) {
  // The argument needs more than three characters ending in ".sa": "x.sa" is a model, while ".sa"
  // alone is not.
  return arg.size() > 3 && arg.compare(arg.size() - 3, 3, ".sa") == 0;
}

outcome read_model_file(const std::string& name, std::string& text) {
  const char* reason = nullptr;
  FILE* in = open_regular_input(name.c_str(), reason);
  if (in == nullptr) {
    return stopped(2, "sakit: cannot read " + printable(name, false, 4096) + ": " + reason);
  }
  int error;
  {
    text_reader reader(in);
    text = whole_text(reader);
    error = reader.read_error();
  }
  std::fclose(in);
  if (error != 0) return stopped(2, read_error_text(printable(name, false, 4096).c_str(), error));
  return {};
}

outcome load_model(const std::string& name, std::string& text, model& m) {
  if (outcome o = read_model_file(name, text); !o.goes_on()) return o;
  std::vector<model_error> errors;
  m = read_model(text, errors);
  outcome o;
  for (const model_error& e : errors) o.say(format_error(name, e));
  // Every parse error is said, and status 1 marks that any occurred.
  if (!errors.empty()) o.status = 1;
  return o;
}

outcome load_model_as_project(const std::string& name, const load_options& options,
                              bool lay_out_diagrams, project& p, const char* drawings_folder) {
  std::string text;
  model m;
  outcome o = load_model(name, text, m);
  if (!o.goes_on()) return o;
  if (lay_out_diagrams) {
    for (model_diagram& d : m.diagrams) {
      // Drawn as the folder's files draw it, where the layout wrote them.
      std::optional<model_diagram> earlier;
      // With no folder, or when earlier_drawing finds nothing, lay_out gets a null earlier
      // drawing.
      if (drawings_folder != nullptr) earlier = earlier_drawing(drawings_folder, d.number);
      if (std::optional<model_error> problem = lay_out(d, earlier ? &*earlier : nullptr)) {
        o.say(format_error(name, *problem));
        o.status = 1;
      }
    }
    if (!o.goes_on()) return o;
  }
  p = load_model_project(m, name, text, options);
  return o;
}

outcome load_for_command(const std::vector<std::string>& arguments, const load_options& options,
                         bool lay_out_diagrams, project& p) {
  std::vector<std::string> models;
  for (const std::string& a : arguments) {
    if (is_model_argument(a)) models.push_back(a);
  }
  outcome o;
  if (!models.empty()) {
    // A model text must be the only argument, so mixing it with diagram files or giving two models
    // stops with status 2.
    if (arguments.size() != 1) {
      return stopped(
          2, "sakit: a model text is checked alone: " + printable(models.front(), false, 4096));
    }
    o = load_model_as_project(models.front(), options, lay_out_diagrams, p);
    if (!o.goes_on()) return o;
  } else if (folder_source source = arguments.empty() ? source_of_folder() : folder_source{};
             !source.model.empty()) {
    // The folder's files were laid out from a model that is still their
    // source: findings, allowances and links belong on its lines.
    o = load_model_as_project(source.model, options, lay_out_diagrams, p, ".");
    if (!o.goes_on()) return o;
  } else {
    if (!source.note.empty()) o.say(source.note);
    p = load_project(arguments, options);
    if (arguments.empty() && p.diagrams.empty() && p.unreadable_files == 0) {
      // A run pointed at the wrong folder must not pass as a clean check.
      return o.then(stopped(2, kNoDiagramsHere));
    }
  }
  // Load problems are added whichever source was read.
  o.then(load_problem_lines(p));
  if (store_ran_out_of_memory()) {
    // Part of a dictionary would turn into findings about names it lacks.
    return o.then(stopped(2, "sakit: memory ran out while reading the project; nothing checked"));
  }
  // Unknown arguments raise the status to 2, but the loaded project is still returned.
  if (p.unknown_arguments > 0) o.status = 2;
  return o;
}
