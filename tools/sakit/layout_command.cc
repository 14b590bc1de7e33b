// `sakit layout MODEL.sa [-o DIR] [--force]`.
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
#include "tools/sakit/file_output.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_input.h"
#include "tools/sakit/text_command.h"

namespace {

const char kLayoutUsage[] = "Usage: sakit layout MODEL.sa [-o DIR] [--force] [--no-wait]\n";

// True when the file's first line says the layout wrote it.
bool laid_out_by_us(const std::string& path) {
  const char* reason = nullptr;
  FILE* f = open_regular_input(path.c_str(), reason);
  if (f == nullptr) return false;
  char line[128] = {};
  bool ours = std::fgets(line, sizeof line, f) &&
              std::strncmp(line, kLaidOutMark, std::strlen(kLaidOutMark)) == 0;
  std::fclose(f);
  return ours;
}

// The diagram as the layout wrote it into `directory` before, if it did.
std::optional<model_diagram> earlier_drawing(const std::string& directory,
                                             const std::string& number) {
  std::string path = directory + "/" + dfd_file_name(number.c_str());
  if (!laid_out_by_us(path)) return std::nullopt;
  std::optional<project_diagram> read = read_diagram_file(path);
  if (!read) return std::nullopt;
  project p;
  p.diagrams.push_back(std::move(*read));
  model m = model_of(p);
  if (m.diagrams.empty()) return std::nullopt;
  return std::move(m.diagrams.front());
}

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int run_layout_command(int argc, const char* const* argv) {
  std::string model_file, directory = ".";
  bool force = false, wait = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kLayoutUsage, stdout);
      std::fputs(
          "\nLays the model out and writes one diagram file per diagram into DIR (the\n"
          "current directory by default), named by the diagram's number (-.DFD, 0.DFD,\n"
          "03C.DFD ...). Where it wrote a diagram's file before, it keeps that\n"
          "drawing and lays out only what the model added or changed. A file the\n"
          "layout did not write is never replaced unless\n"
          "--force; every file is written to a temporary name and renamed, so a failed\n"
          "run leaves the old files whole. The model text is described in sakit(5).\n",
          stdout);
      return 0;
    }
    if (arg == "-o") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(diag_err(), "sakit layout: -o needs a directory\n%s", kLayoutUsage);
        return 2;
      }
      directory = argv[++i];
    } else if (arg == "--force") {
      force = true;
    } else if (arg == kNoWaitOption) {
      wait = false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(diag_err(), "sakit layout: unknown option '%s'\n%s",
                   printable(arg, false).c_str(), kLayoutUsage);
      return 2;
    } else if (model_file.empty()) {
      model_file = arg;
    } else {
      std::fprintf(diag_err(), "sakit layout: one model at a time\n%s", kLayoutUsage);
      return 2;
    }
  }
  if (model_file.empty()) {
    std::fprintf(diag_err(), "sakit layout: which model?\n%s", kLayoutUsage);
    return 2;
  }
  std::string text;
  model m;
  if (int status = load_model(model_file, text, m); status != 0) return status;

  bool ok = true;
  for (model_diagram& d : m.diagrams) {
    std::string problem;
    // The drawing this layout wrote before, if it is there: its shapes stay
    // where they were, so an edit of the model moves little.
    std::optional<model_diagram> earlier = earlier_drawing(directory, d.number);
    if (!lay_out(d, problem, earlier ? &*earlier : nullptr)) {
      std::fprintf(diag_err(), "%s\n", format_error(model_file, {d.line, 1, problem}).c_str());
      ok = false;
      continue;
    }
    // What the layout added (route points) must still fit the reader's lines.
    for (const model_error& e : diagram_file_errors(d)) {
      std::fprintf(diag_err(), "%s\n", format_error(model_file, e).c_str());
      ok = false;
    }
  }
  if (!ok) return 1;

  if (!make_directories(directory)) return 2;
  folder_lock lock(directory, wait);
  if (!lock.held()) return 2;
  std::map<std::string, std::uint64_t> record = read_minispec_record(directory);
  std::vector<planned_file> files;
  for (model_diagram& d : m.diagrams) {
    std::string path = directory + "/" + dfd_file_name(d.number.c_str());
    if (!force && file_exists(path.c_str()) && !laid_out_by_us(path)) {
      std::fprintf(diag_err(),
                   "sakit layout: %s was not laid out by sakit and is left as it is "
                   "(--force replaces it)\n",
                   printable(path, false, 4096).c_str());
      return 2;
    }
    files.push_back({path, write_diagram_file(d, base_name(model_file))});
    // The minispecs the model holds, exactly their lines; a minispec file
    // the model does not hold is not touched, nor one the analyst wrote.
    for (const model_object& o : d.objects) {
      if (o.kind != model_kind::process || o.minispec_line == 0) continue;
      std::string lines;
      for (const std::string& line : o.minispec) lines += line + "\n";
      std::string name = minispec_name(d.number, o.number);
      if (!force && !may_replace_minispec(directory, name, lines, record)) {
        std::fprintf(diag_err(),
                     "sakit layout: %s was not written by sakit and is left as it is "
                     "(--force replaces it)\n",
                     printable(directory + "/" + name, false, 4096).c_str());
        return 2;
      }
      record[name] = text_hash(lines);
      files.push_back({directory + "/" + name, lines});
    }
  }
  if (!record.empty()) {
    files.push_back({directory + "/" + kMinispecRecord, minispec_record_text(record)});
  }
  return write_files(files) ? 0 : 2;
}
