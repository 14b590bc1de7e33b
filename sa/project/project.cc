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

// Prints what the reader printed, one message a line, with its control
// characters shown rather than sent to the terminal.
void show_messages(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::fprintf(diag_err(), "%s\n",
                 printable(std::string_view(text).substr(start, end - start), true, 4096).c_str());
    start = end + 1;
  }
}

bool open_project_file(const std::string& file, FILE*& in) {
  const char* reason = nullptr;
  in = open_regular_input(file.c_str(), reason);
  if (in == nullptr) {
    std::fprintf(diag_err(), "sakit: cannot read %s: %s\n", printable(file, false, 4096).c_str(),
                 reason);
  }
  return in != nullptr;
}

// Reads one diagram file; false when it cannot be read (reported).
bool read_diagram(const std::string& file, project_diagram& d) {
  FILE* in;
  if (!open_project_file(file, in)) return false;
  // The reader's messages are shown as the other tools show them, and kept
  // to be reported as findings.
  char* captured = nullptr;
  std::size_t captured_size = 0;
  FILE* capture = open_memstream(&captured, &captured_size);
  FILE* out = diag_out();
  FILE* err = diag_err();
  if (capture) set_diag_streams(out, capture);
  int read_error;
  std::vector<dfd_problem> problems;
  {
    text_reader reader(in);
    d.reader_flags = parse_dfd(reader, &problems);
    read_error = reader.read_error();
  }
  std::fclose(in);
  std::string messages;
  if (capture) {
    set_diag_streams(out, err);
    std::fclose(capture);
    messages.assign(captured, captured_size);
    std::free(captured);
    show_messages(messages);
  }
  d.file = file;
  const char* number = file_name_to_dfd_number(file.c_str());
  d.number = number ? number : "";
  d.title = dfd_title;
  copy_objects(d);
  attribute_problems(d, problems);
  free_object_lists();
  std::memset(dfd_title, 0, sizeof dfd_title);
  if (read_error != 0) {
    report_read_error(file.c_str(), read_error);
    return false;
  }
  return true;
}

void load_dictionary(project& p) {
  if (!file_exists(kDictionaryName)) {
    std::fprintf(diag_err(), "sakit: no %s here: the rules that need the dictionary are skipped\n",
                 kDictionaryName);
    return;
  }
  FILE* in;
  if (!open_project_file(kDictionaryName, in)) {
    ++p.unreadable_files;
    return;
  }
  int read_error;
  {
    text_reader reader(in);
    read_dictionary(reader);
    read_error = reader.read_error();
  }
  std::fclose(in);
  if (read_error != 0) {
    report_read_error(kDictionaryName, read_error);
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
  if (!read_diagram(file, d)) {
    ++p.unreadable_files;
    return -1;
  }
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
  if (number == "-1" || number.empty()) return false;
  std::size_t dot = number.rfind('.');
  if (dot == std::string::npos) {
    parent_number = "-1";
    process = -1;
    return true;
  }
  parent_number = number.substr(0, dot);
  process = std::atoi(number.c_str() + dot + 1);
  return true;
}

project load_project(const std::vector<std::string>& arguments, const load_options& options) {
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
        std::fprintf(diag_err(), "sakit: no diagram %s\n", printable(argument, false).c_str());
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
