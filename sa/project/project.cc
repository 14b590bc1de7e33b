#include "sa/project/project.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/dictionary/dict_reader.h"
#include "sa/dictionary/dict_store.h"
#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/file_exists.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"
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

FILE* open_project_file(project& p, const std::string& file) {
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
  std::string output = captured_output([&] {
    text_reader reader(in);
    read_dictionary(reader);
    read_error = reader.read_error();
  });
  std::fclose(in);
  if (!output.empty()) add_problem(p, load_problem::kind::reader_output, kDictionaryName, output);
  if (read_error != 0) {
    add_problem(p, load_problem::kind::read_failed, kDictionaryName, std::strerror(read_error),
                read_error);
    ++p.unreadable_files;
    return;
  }
  p.has_dictionary = true;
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

std::vector<int> project_diagram::objects_of(char letter) const {
  std::vector<int> found;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i].letter == letter) found.push_back(static_cast<int>(i));
  }
  return found;
}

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

project load_project(const std::vector<std::string>& arguments, const load_options& options) {
  // Everything the project reads into starts afresh: a second project of
  // one process (a test, a long-running caller) sees nothing of the first.
  dict_store_reset();
  dict_reader_reset();
  dfd_state_reset();
  sautil_reset();
  project p;
  set_name_compare(options.ignore_case);
  if (options.dictionary) load_dictionary(p);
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
  // Parents, read for the children's sake when the arguments left them out.
  for (std::size_t i = 0; i < p.diagrams.size(); ++i) {
    std::string parent_number;
    int process;
    if (!parent_of(p.diagrams[i].number, parent_number, process)) continue;
    int parent = p.find(parent_number);
    if (parent < 0 && options.parents) {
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
  return p;
}
