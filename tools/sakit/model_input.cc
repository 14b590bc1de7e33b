#include "tools/sakit/model_input.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "sa/dictionary/dict_store.h"
#include "sa/layout/layout.h"
#include "sa/model/model_reader.h"
#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/sakit/laid_out_files.h"
#include "tools/sakit/load_report.h"

bool is_model_argument(const std::string& arg) {
  return arg.size() > 3 && arg.compare(arg.size() - 3, 3, ".sa") == 0;
}

bool read_model_file(const std::string& name, std::string& text) {
  const char* reason = nullptr;
  FILE* in = open_regular_input(name.c_str(), reason);
  if (in == nullptr) {
    std::fprintf(diag_err(), "sakit: cannot read %s: %s\n", printable(name, false, 4096).c_str(),
                 reason);
    return false;
  }
  int error;
  {
    text_reader reader(in);
    text = whole_text(reader);
    error = reader.read_error();
  }
  std::fclose(in);
  if (error != 0) report_read_error(printable(name, false, 4096).c_str(), error);
  return error == 0;
}

int load_model(const std::string& name, std::string& text, model& m) {
  if (!read_model_file(name, text)) return 2;
  std::vector<model_error> errors;
  m = read_model(text, errors);
  for (const model_error& e : errors) {
    std::fprintf(diag_err(), "%s\n", format_error(name, e).c_str());
  }
  return errors.empty() ? 0 : 1;
}

int load_model_as_project(const std::string& name, const load_options& options,
                          bool lay_out_diagrams, project& p, const char* drawings_folder) {
  std::string text;
  model m;
  int status = load_model(name, text, m);
  if (status != 0) return status;
  if (lay_out_diagrams) {
    for (model_diagram& d : m.diagrams) {
      std::string problem;
      // Drawn as the folder's files draw it, where the layout wrote them.
      std::optional<model_diagram> earlier;
      if (drawings_folder != nullptr) earlier = earlier_drawing(drawings_folder, d.number);
      if (!lay_out(d, problem, earlier ? &*earlier : nullptr)) {
        std::fprintf(diag_err(), "%s\n", format_error(name, {d.line, 1, problem}).c_str());
        status = 1;
      }
    }
    if (status != 0) return status;
  }
  p = load_model_project(m, name, text, options);
  return 0;
}

int load_for_command(const std::vector<std::string>& arguments, const load_options& options,
                     bool lay_out_diagrams, project& p) {
  std::vector<std::string> models;
  for (const std::string& a : arguments) {
    if (is_model_argument(a)) models.push_back(a);
  }
  if (!models.empty()) {
    if (arguments.size() != 1) {
      std::fprintf(diag_err(), "sakit: a model text is checked alone: %s\n",
                   printable(models.front(), false, 4096).c_str());
      return 2;
    }
    int status = load_model_as_project(models.front(), options, lay_out_diagrams, p);
    if (status != 0) return status;
  } else if (folder_source source = arguments.empty() ? source_of_folder() : folder_source{};
             !source.model.empty()) {
    // The folder's files were laid out from a model that is still their
    // source: findings, allowances and links belong on its lines.
    int status = load_model_as_project(source.model, options, lay_out_diagrams, p, ".");
    if (status != 0) return status;
  } else {
    if (!source.note.empty()) std::fprintf(diag_err(), "%s\n", source.note.c_str());
    p = load_project(arguments, options);
    if (arguments.empty() && p.diagrams.empty() && p.unreadable_files == 0) {
      // A run pointed at the wrong folder must not pass as a clean check.
      std::fprintf(diag_err(), "%s\n", kNoDiagramsHere);
      return 2;
    }
  }
  report_load_problems(p);
  if (store_ran_out_of_memory()) {
    // Part of a dictionary would turn into findings about names it lacks.
    std::fprintf(diag_err(), "sakit: memory ran out while reading the project; nothing checked\n");
    return 2;
  }
  return p.unknown_arguments > 0 ? 2 : -1;
}
