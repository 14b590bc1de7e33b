/*
 * Finds out what `sakit layout` left in the current folder and whether the model can be read in
 * place of the diagram files. The first line of each file, cut at the first CR or LF, is tested
 * against the layout's mark; a file that cannot be read yields an empty line, which carries no
 * mark. `source_of_folder` takes the model only when three things hold. Every `.DFD` file names
 * the same model, that model exists, and each file listed in the folder's record still hashes to
 * the recorded value. `earlier_drawing` reads one such file back through `model_of`, so a new
 * layout can keep its shapes.
 */
#include "tools/sakit/laid_out_files.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "sa/model/diagram_writer.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/file_exists.h"
#include "sa/project/project.h"
#include "tools/sakit/minispec_record.h"
#include "tools/sakit/model_of_project.h"

namespace {

std::string first_line_of(const std::string& path) {
  std::optional<std::string> head = regular_file_text(path, 4096);
  if (!head) return "";
  std::size_t end = head->find_first_of("\r\n");
  return end == std::string::npos ? *head : head->substr(0, end);
}

}  // namespace

// An unopenable folder gives an empty list. The names are sorted so the result does not depend on
// the order `readdir` returns entries in.
std::vector<std::string> files_here(const std::function<bool(const std::string&)>& wanted) {
  std::vector<std::string> names;
  DIR* dir = opendir(".");
  if (dir == nullptr) return names;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (wanted(name)) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> diagram_files_here() {
  return files_here([](const std::string& name) {
    // The size test skips a name that is only ".DFD". The suffix match is case-sensitive, so
    // "0.dfd" is not taken.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".DFD") == 0;
  });
}

bool laid_out_by_us(const std::string& path) {
  // `rfind` from position 0 is a starts-with test.
  return first_line_of(path).rfind(kLaidOutMark, 0) == 0;
}

std::optional<std::string> model_named_by_mark(const std::string& first_line) {
  std::size_t head = std::strlen(kLaidOutMark), tail = std::strlen(kLaidOutMarkEnd);
  // The line must be strictly longer than the two marks together, so an empty model name yields
  // none. A line of the mark, "m.sa", then the end mark yields "m.sa".
  if (first_line.rfind(kLaidOutMark, 0) != 0 || first_line.size() <= head + tail ||
      first_line.compare(first_line.size() - tail, tail, kLaidOutMarkEnd) != 0) {
    return std::nullopt;
  }
  return first_line.substr(head, first_line.size() - head - tail);
}

std::optional<model_diagram> earlier_drawing(const std::string& directory,
                                             const std::string& number) {
  // Only a file carrying the mark is reused, so the shapes of a file drawn by hand are never taken
  // over.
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

std::string model_path_from(const std::string& directory, const std::string& model_file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Each failure falls back. If the model cannot be made absolute, it is returned as given. An
  // empty or failed relative path gives the absolute one. With directory "out" and "m.sa" in the
  // current folder, the result is "../m.sa".
  fs::path model = fs::absolute(model_file, ec);
  if (ec) return model_file;
  fs::path folder = fs::absolute(directory, ec);
  if (ec) return model.string();
  fs::path relative = fs::relative(model, folder, ec);
  return ec || relative.empty() ? model.string() : relative.string();
}

folder_source source_of_folder() {
  folder_source source;
  std::vector<std::string> files = diagram_files_here();
  if (files.empty()) return source;
  std::string model;
  for (const std::string& f : files) {
    std::optional<std::string> named = model_named_by_mark(first_line_of(f));
    // A file written by hand, or files of two models: file by file.
    if (!named || (!model.empty() && *named != model)) return source;
    model = *named;
  }
  // The mark's path is relative to the folder, and the folder is the current one, so it is tested
  // as it stands.
  if (!regular_file_exists(model.c_str())) {
    source.note = "sakit: the diagram files were laid out from " + model +
                  ", which is not here; reading the files";
    return source;
  }
  std::map<std::string, std::uint64_t> record = read_minispec_record(".");
  for (const std::string& f : files) {
    auto listed = record.find(f);
    // A file missing from the record is not compared. Only an unreadable file or a changed hash
    // makes the files be read.
    if (listed == record.end()) continue;
    std::optional<std::string> text = regular_file_text(f);
    if (text && text_hash(*text) == listed->second) continue;
    source.note = "sakit: " + f + " was changed after sakit layout wrote it from " + model +
                  "; reading the files";
    return source;
  }
  source.model = model;
  return source;
}
