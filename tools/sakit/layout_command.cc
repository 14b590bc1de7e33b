// `sakit layout MODEL.sa [-o DIR] [--force]`.
#include "tools/sakit/layout_command.h"

#include <errno.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sa/layout/layout.h"
#include "sa/model/diagram_writer.h"
#include "sa/model/model_reader.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/streams.h"
#include "sa/project/project.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"
#include "tools/sakit/arguments.h"
#include "tools/sakit/file_output.h"
#include "tools/sakit/laid_out_files.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"

namespace {

const char kLayoutUsage[] = "Usage: sakit layout MODEL.sa [-o DIR] [--force] [--no-wait]\n";

// Lays out each diagram, keeping the drawing this layout wrote before in
// `directory` where it is there: its shapes stay where they were, so an edit
// of the model moves little. Stops with 1 and the model's lines that cannot
// be drawn.
outcome lay_out_model(model& m, const std::string& model_file, const std::string& directory) {
  outcome o;
  for (model_diagram& d : m.diagrams) {
    std::optional<model_diagram> earlier = earlier_drawing(directory, d.number);
    if (std::optional<model_error> problem = lay_out(d, earlier ? &*earlier : nullptr)) {
      o.say(format_error(model_file, *problem));
      o.status = 1;
      continue;
    }
    // What the layout added (route points) must still fit the reader's lines.
    for (const model_error& e : diagram_file_errors(d)) {
      o.say(format_error(model_file, e));
      o.status = 1;
    }
  }
  return o;
}

outcome left_as_it_is(const std::string& path, const char* verb) {
  return stopped(2, "sakit layout: " + printable(path, false, 4096) + " was not " + verb +
                        " by sakit and is left as it is (--force replaces it)");
}

// The files of the laid-out model: a diagram file for each diagram, the
// minispecs the model holds, and the record of what this layout wrote. A
// file the layout did not write stops it unless `force`.
outcome plan_files(const model& m, const std::string& text, const std::string& model_file,
                   const std::string& directory, bool force, std::vector<planned_file>& files) {
  std::map<std::string, std::uint64_t> record = read_minispec_record(directory);
  // The model's allowances go into the files, so a check of the files
  // alone allows what the model allows.
  std::map<int, std::vector<carried_allowance>> allowed;
  for (const auto& [line, list] : model_allowances(text)) {
    for (const allowance& a : list) allowed[line].push_back({a.rule, a.reason});
  }
  for (const model_diagram& d : m.diagrams) {
    std::string path = directory + "/" + dfd_file_name(d.number.c_str());
    if (!force && file_exists(path.c_str()) && !laid_out_by_us(path)) {
      return left_as_it_is(path, "laid out");
    }
    std::string drawn = write_diagram_file(d, model_path_from(directory, model_file), allowed);
    // Recorded, so a folder read later knows whether the file is still
    // the model's drawing or was changed by hand since.
    record[dfd_file_name(d.number.c_str())] = text_hash(drawn);
    files.push_back({path, std::move(drawn)});
    // The minispecs the model holds, exactly their lines; a minispec file
    // the model does not hold is not touched, nor one the analyst wrote.
    for (const model_object& o : d.objects) {
      if (o.kind != model_kind::process || o.minispec_line == 0) continue;
      std::string lines;
      for (const std::string& line : o.minispec) lines += line + "\n";
      std::string name = minispec_name(d.number, o.number);
      if (!force && !may_replace_minispec(directory, name, lines, record)) {
        return left_as_it_is(directory + "/" + name, "written");
      }
      record[name] = text_hash(lines);
      files.push_back({directory + "/" + name, lines});
    }
  }
  if (!record.empty()) {
    files.push_back({directory + "/" + kMinispecRecord, minispec_record_text(record)});
  }
  return {};
}

}  // namespace

int run_layout_command(int argc, const char* const* argv) {
  std::string model_file, directory = ".";
  bool force = false, wait = true;
  const command_texts texts{
      "layout", kLayoutUsage,
      "\nLays the model out and writes one diagram file per diagram into DIR (the\n"
      "current directory by default), named by the diagram's number (-.DFD, 0.DFD,\n"
      "03C.DFD ...). Where it wrote a diagram's file before, it keeps that\n"
      "drawing and lays out only what the model added or changed. A file the\n"
      "layout did not write is never replaced unless\n"
      "--force; every file is written to a temporary name and renamed, so a failed\n"
      "run leaves the old files whole. The model text is described in sakit(5).\n"};
  outcome arguments_read = read_arguments(argc, argv, texts,
                                          {{"-o", "a directory", sets(directory)},
                                           {"--force", nullptr, sets(force)},
                                           {kNoWaitOption, nullptr, sets(wait, false)}},
                                          one_model(model_file));
  if (stops(arguments_read)) return arguments_read.status;
  if (model_file.empty()) {
    stops(usage_error(texts, "which model?"));
    return 2;
  }
  std::string text;
  model m;
  if (outcome loaded = load_model(model_file, text, m); stops(loaded)) return loaded.status;

  if (stops(lay_out_model(m, model_file, directory))) return 1;
  if (stops(make_directories(directory))) return 2;
  folder_lock lock(directory, wait, tell);
  if (stops(lock.result())) return 2;
  std::vector<planned_file> files;
  if (stops(plan_files(m, text, model_file, directory, force, files))) return 2;
  return stops(write_files(files)) ? 2 : 0;
}
