#include "sa/project/project.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/model/model.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"
#include "sa/text/encoding.h"
#include "sa/text/input_file.h"
#include "sa/text/text_reader.h"

namespace {

constexpr const char* kDictionaryName = "data.dct";

// Copies the diagram in memory out of the object lists; flows keep their
// ends as indexes.
void copy_objects(project_diagram& d) {
  std::map<const dfd_object*, int> index;
  for (const object_list_info& l : kObjectLists) {
    for (const dfd_object* o = *l.list; o; o = o->next) {
      project_object p;
      p.letter = l.letter;
      p.number = o->number;
      p.name = o->name;
      p.line = o->line;
      p.x = o->x;
      p.y = o->y;
      p.radius = o->radius;
      p.width = o->width;
      p.height = o->height;
      p.double_line = o->double_line;
      index[o] = static_cast<int>(d.objects.size());
      d.objects.push_back(p);
    }
  }
  for (const object_list_info& l : kObjectLists) {
    if (l.letter != 'F' && l.letter != 'C') continue;
    for (const dfd_object* o = *l.list; o; o = o->next) {
      project_object& p = d.objects[static_cast<std::size_t>(index[o])];
      auto end = [&](const dfd_object* e) { return index.count(e) ? index[e] : -1; };
      p.source = end(o->source);
      p.destination = end(o->destination);
      p.bidirectional = o->bidirectional != 0;
      p.arrows = o->bidirectional;
      p.label_x = o->name_offset_x;
      p.label_y = o->name_offset_y;
      for (int r = 0; r < o->route_count; ++r) p.route.push_back(end(o->route_points[r]));
    }
  }
}

// The allowances among a diagram file's comment lines.
void read_allowances(FILE* in, project_diagram& d) {
  if (std::fseek(in, 0, SEEK_SET) != 0) return;
  text_reader reader(in);
  int number = 0;
  for_each_line(reader, [&](const std::string& line) {
    ++number;
    allowance a;
    if (!line.empty() && line[0] == '*' &&
        parse_allowance(std::string_view(line).substr(1), a, true)) {
      a.line = number;
      d.allowances.push_back(a);
    }
  });
}

// The reader's problems about one diagram, each at the line of the object
// it was reading, and naming that object when it was entered.
void attribute_problems(project_diagram& d, const std::vector<dfd_problem>& problems) {
  for (const dfd_problem& problem : problems) {
    reader_message m;
    m.line = problem.line > 0 ? problem.line : 1;
    m.text = problem.text;
    for (std::size_t o = 0; o < d.objects.size(); ++o) {
      const project_object& object = d.objects[o];
      if (object.letter == problem.letter && object.number == problem.number &&
          object.line == problem.line) {
        m.object = static_cast<int>(o);
      }
    }
    d.reader_messages.push_back(std::move(m));
  }
}

// What a reader prints while `read` runs, kept instead of printed.
template <typename Read>
std::string captured_output(Read read) {
  char* captured = nullptr;
  std::size_t captured_size = 0;
  FILE* capture = open_memstream(&captured, &captured_size);
  FILE* out = diag_out();
  FILE* err = diag_err();
  if (capture) set_diag_streams(out, capture);
  read();
  std::string text;
  if (capture) {
    set_diag_streams(out, err);
    std::fclose(capture);
    text.assign(captured, captured_size);
    std::free(captured);
  }
  return text;
}

void add_problem(project& p, load_problem::kind what, const std::string& file,
                 const std::string& text = "", int error = 0) {
  p.problems.push_back({what, file, text, error});
}

// True when `file` is a symbolic link to a regular file outside the current
// folder and the folders below it (a link to a device is refused anyway).
bool links_outside(const std::string& file) {
  struct stat st;
  if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  char* target = realpath(file.c_str(), nullptr);
  char* here = realpath(".", nullptr);
  bool outside = true;
  if (target && here) {
    std::string t = target, h = here;
    if (h != "/") h += '/';
    outside = t.compare(0, h.size(), h) != 0;
  }
  std::free(target);
  std::free(here);
  return outside;
}

FILE* open_project_file(project& p, const std::string& file) {
  if (!p.follow_outside_links && links_outside(file)) {
    add_problem(p, load_problem::kind::outside_link, file);
    return nullptr;
  }
  const char* reason = nullptr;
  FILE* in = open_regular_input(file.c_str(), reason);
  if (in == nullptr) {
    add_problem(p, load_problem::kind::cannot_read, file, reason);
    ++p.unreadable_files;
  }
  return in;
}

// Reads one diagram file; false when it cannot be read (a problem kept).
bool read_diagram(project& p, const std::string& file, project_diagram& d) {
  FILE* in = open_project_file(p, file);
  if (in == nullptr) return false;
  // What the reader prints is kept as the other tools would show it; its
  // problems are kept with their places, to be reported as findings.
  int read_error;
  std::vector<dfd_problem> problems;
  std::string output =
      captured_output([&] { d.reader_flags = read_dfd_file(in, read_error, &problems); });
  if (read_error == 0) read_allowances(in, d);
  std::fclose(in);
  if (!output.empty()) add_problem(p, load_problem::kind::reader_output, file, output);
  d.file = file;
  const char* number = file_name_to_dfd_number(file.c_str());
  d.number = number ? number : "";
  d.title = dfd_title;
  copy_objects(d);
  attribute_problems(d, problems);
  free_object_lists();
  std::memset(dfd_title, 0, sizeof dfd_title);
  if (read_error != 0) {
    add_problem(p, load_problem::kind::read_failed, file, std::strerror(read_error), read_error);
    ++p.unreadable_files;
    return false;
  }
  return true;
}

void load_dictionary(project& p) {
  if (!file_exists(kDictionaryName)) {
    add_problem(p, load_problem::kind::no_dictionary, kDictionaryName);
    return;
  }
  FILE* in = open_project_file(p, kDictionaryName);
  if (in == nullptr) return;
  int read_error;
  // A dictionary written in UTF-8 (by the editor of the model) is read as
  // the model is: its names then match the model's. An ASCII or Latin-1
  // file is read straight from disk, as the old tools read it.
  bool utf8 = file_is_utf8_beyond_ascii(in, read_error);
  std::string converted;
  if (read_error == 0 && utf8) {
    std::rewind(in);
    {
      text_reader reader(in);
      converted = as_latin1_text(whole_text(reader));
      read_error = reader.read_error();
    }
    std::fclose(in);
    in = read_error == 0 ? fmemopen(converted.data(), converted.size(), "r") : nullptr;
    if (in == nullptr && read_error == 0) read_error = errno != 0 ? errno : ENOMEM;
  } else {
    std::rewind(in);
  }
  if (read_error != 0) {
    if (in != nullptr) std::fclose(in);
    add_problem(p, load_problem::kind::read_failed, kDictionaryName, std::strerror(read_error),
                read_error);
    ++p.unreadable_files;
    return;
  }
  std::string output = captured_output([&] {
    text_reader reader(in);
    read_dictionary(reader, &p.dictionary);
    read_error = reader.read_error();
  });
  std::fclose(in);
  // The reader's problems become findings; anything else it printed (running
  // out of memory) is shown as it is.
  std::string rest;
  for (std::size_t start = 0; start < output.size();) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    bool kept = false;
    for (const dict_problem& problem : p.dictionary.problems) kept |= problem.text == line;
    if (!kept) rest += line + "\n";
    start = end + 1;
  }
  if (!rest.empty()) add_problem(p, load_problem::kind::reader_output, kDictionaryName, rest);
  if (read_error != 0) {
    add_problem(p, load_problem::kind::read_failed, kDictionaryName, std::strerror(read_error),
                read_error);
    ++p.unreadable_files;
    return;
  }
  p.has_dictionary = true;
}

// Reads a minispec file into the project; false when it cannot be read (a
// problem kept).
bool read_minispec(project& p, const std::string& file) {
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos || file.size() != dot + 4) return false;
  std::string diagram_file = file.substr(0, dot) + ".DFD";
  const char* number = file_name_to_dfd_number(diagram_file.c_str());
  std::int16_t process = level_value(static_cast<unsigned char>(file[dot + 3]));
  if (number == nullptr || process < 0) return false;
  project_minispec m;
  m.file = file;
  m.number = number;
  m.process = process;
  FILE* in = open_project_file(p, file);
  if (in == nullptr) return false;
  int read_error;
  {
    text_reader reader(in);
    m.text = as_latin1_text(whole_text(reader));
    read_error = reader.read_error();
  }
  std::fclose(in);
  if (read_error != 0) {
    add_problem(p, load_problem::kind::read_failed, file, std::strerror(read_error), read_error);
    ++p.unreadable_files;
    return false;
  }
  p.minispecs.push_back(std::move(m));
  return true;
}

// The minispec files of a file list (filedir's), each read once.
void read_minispecs(project& p, char* list) {
  if (list == nullptr) return;
  for (const char* name = list_first(list); *name; name = list_next(name)) {
    bool known = false;
    for (const project_minispec& m : p.minispecs) known |= m.file == name;
    if (!known) read_minispec(p, name);
  }
  sa_free(list);
}

// The file search lists regular files only, so a FIFO, a folder or a
// dangling link with the name of a diagram file or a minispec would be left
// out of the project in silence: each is refused here, by name.
void refuse_irregular_inputs(project& p, bool minispecs) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return;
  std::vector<std::string> refused;
  while (const dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    bool diagram =
        dos_name_matches("*.DFD", name.c_str()) && file_name_to_dfd_number(name.c_str()) != nullptr;
    bool minispec = minispecs && dos_name_matches("*.MS?", name.c_str());
    if (!diagram && !minispec) continue;
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) continue;
    refused.push_back(name);
  }
  closedir(dir);
  std::sort(refused.begin(), refused.end());
  for (const std::string& name : refused) {
    struct stat st;
    const char* reason = stat(name.c_str(), &st) != 0 ? "a link to nothing"
                         : S_ISDIR(st.st_mode)        ? "Is a directory"
                                                      : "not a regular file";
    add_problem(p, load_problem::kind::cannot_read, name, reason);
    ++p.unreadable_files;
  }
}

// Reads a diagram into the project unless it is there; its index, or -1.
int add_diagram(project& p, const std::string& file, bool context_only) {
  for (std::size_t i = 0; i < p.diagrams.size(); ++i) {
    if (p.diagrams[i].file == file) return static_cast<int>(i);
  }
  project_diagram d;
  d.context_only = context_only;
  if (!read_diagram(p, file, d)) return -1;
  p.diagrams.push_back(std::move(d));
  return static_cast<int>(p.diagrams.size() - 1);
}

}  // namespace

int project::find(const std::string& number) const {
  for (std::size_t i = 0; i < diagrams.size(); ++i) {
    if (diagrams[i].number == number) return static_cast<int>(i);
  }
  return -1;
}

bool parent_of(const std::string& number, std::string& parent_number, int& process) {
  // SAUTIL's own rules, through its current number (which nothing else here
  // uses); "0" has the context diagram's single process, named by no number.
  set_current_dfd_number(number.c_str());
  const char* parent = parent_dfd_number();
  if (parent == nullptr) return false;
  parent_number = parent;
  process = number == "0" ? -1 : current_process_number();
  return true;
}

namespace {

// Everything a project reads into starts afresh: a second project of one
// process (a test, a long-running caller) sees nothing of the first.
project fresh_project(const load_options& options) {
  dict_store_reset();
  dict_reader_reset();
  dfd_state_reset();
  sautil_reset();
  project p;
  p.follow_outside_links = options.follow_outside_links;
  set_name_compare(options.ignore_case);
  if (options.dictionary) load_dictionary(p);
  return p;
}

// Each diagram's parent diagram and parent process, among those loaded;
// with `read_parents`, a parent's file is read when only it is missing.
void link_levels(project& p, bool read_parents) {
  for (std::size_t i = 0; i < p.diagrams.size(); ++i) {
    std::string parent_number;
    int process;
    if (!parent_of(p.diagrams[i].number, parent_number, process)) continue;
    int parent = p.find(parent_number);
    if (parent < 0 && read_parents) {
      const char* file = dfd_file_name(parent_number.c_str());
      if (file && regular_file_exists(file)) parent = add_diagram(p, file, true);
    }
    project_diagram& d = p.diagrams[i];
    d.parent = parent;
    if (parent < 0) continue;
    const project_diagram& pd = p.diagrams[static_cast<std::size_t>(parent)];
    std::vector<int> processes = pd.objects_of('P');
    if (process < 0) {
      if (processes.size() == 1) d.parent_process = processes[0];
      continue;
    }
    for (int o : processes) {
      if (pd.objects[static_cast<std::size_t>(o)].number == process) d.parent_process = o;
    }
  }
}

}  // namespace

std::optional<project_diagram> read_diagram_file(const std::string& path) {
  load_options options;
  options.dictionary = false;
  options.parents = false;
  options.minispecs = false;
  project p = fresh_project(options);
  project_diagram d;
  if (!read_diagram(p, path, d) || !p.problems.empty()) return std::nullopt;
  return d;
}

project load_project(const std::vector<std::string>& arguments, const load_options& options) {
  project p = fresh_project(options);
  std::vector<std::string> args = arguments;
  if (args.empty()) args.push_back("-1*");
  for (const std::string& argument : args) {
    char* list = expand_diagram_argument(argument.c_str());
    if (list == nullptr || *list_first(list) == '\0') {
      // A typo must not pass as a clean check.
      if (!arguments.empty()) {
        add_problem(p, load_problem::kind::no_diagram, argument);
        ++p.unknown_arguments;
      }
      sa_free(list);
      continue;
    }
    for (const char* name = list_first(list); *name; name = list_next(name)) {
      add_diagram(p, name, false);
    }
    sa_free(list);
  }
  // Minispecs: every one of the project, or those of the diagrams asked for.
  if (arguments.empty()) refuse_irregular_inputs(p, options.minispecs);
  if (options.minispecs) {
    if (arguments.empty()) {
      read_minispecs(p, expand_minispecs("0", true));
    } else {
      for (const project_diagram& d : p.diagrams) {
        if (!d.is_context()) read_minispecs(p, expand_minispecs(d.number.c_str(), false));
      }
    }
  }
  // Parents, read for the children's sake when the arguments left them out.
  link_levels(p, options.parents);
  return p;
}

std::string minispec_name(const std::string& number, int process) {
  if (check_dfd_number(number.c_str()) != 0 || number == "-1") return "";
  std::int16_t c = level_char(static_cast<std::int16_t>(process));
  if (process < 0 || c < 0) return "";
  return std::string(dfd_base_name(number.c_str())) + ".MS" + static_cast<char>(c);
}

project load_model_project(const model& m, const std::string& file, std::string_view text,
                           const load_options& options) {
  project p = fresh_project(options);
  std::map<int, std::vector<allowance>> allowed = model_allowances(text);
  for (const model_diagram& md : m.diagrams)
    p.diagrams.push_back(diagram_of_model(md, file, allowed));
  link_levels(p, false);
  if (!options.minispecs) return p;
  // The "| " lines under a process statement are its minispec, read as
  // the minispec rules read a file.
  for (const model_diagram& md : m.diagrams) {
    for (const model_object& o : md.objects) {
      if (o.kind != model_kind::process || o.minispec_line == 0) continue;
      project_minispec ms;
      ms.file = file;
      ms.number = md.number;
      ms.process = o.number;
      ms.line = o.minispec_line;
      ms.column = o.minispec_column;
      for (const std::string& line : o.minispec) ms.text += line + "\n";
      p.minispecs.push_back(std::move(ms));
    }
  }
  return p;
}
