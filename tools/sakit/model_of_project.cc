/*
 * Converts loaded diagram files back into a model. Each diagram not marked context_only becomes a
 * model_diagram with its objects in file-line order, flows naming their ends by the ids of the
 * objects they join, and each process carrying its minispec's lines.
 */
#include "tools/sakit/model_of_project.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The reader keeps non-negative values as the file has them and moves a
// negative coordinate or size by one towards zero: undo that.
int file_value(int scaled) { return scaled < 0 ? scaled - 1 : scaled; }

std::string id_of(const project_object& o) {
  return o.letter == 'P' ? std::to_string(o.number) : o.id();
}

model_diagram diagram_of(const project_diagram& pd) {
  model_diagram d;
  d.number = pd.number;
  if (!pd.title.empty()) d.title = pd.title;
  std::vector<std::size_t> order(pd.objects.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // stable_sort keeps objects that share a line in their load order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return pd.objects[a].line < pd.objects[b].line;
  });
  for (std::size_t i : order) {
    const project_object& p = pd.objects[i];
    model_object o;
    kind_of_letter(p.letter, o.kind);
    o.number = p.number;
    o.name = p.name;
    o.line = p.line;
    if (p.is_flow()) {
      o.from = id_of(pd.objects[static_cast<std::size_t>(p.source)]);
      o.to = id_of(pd.objects[static_cast<std::size_t>(p.destination)]);
      for (int r : p.route) {
        // Negative route entries are skipped rather than looked up.
        if (r >= 0) o.via.push_back(id_of(pd.objects[static_cast<std::size_t>(r)]));
      }
      o.arrows = p.arrows;
      o.label = model_point{p.label_x, p.label_y};
    } else {
      o.id = p.letter == 'D' ? "" : id_of(p);
      // Positions and sizes go through file_value, so a read -5 is written back as -6 while 3
      // stays 3.
      o.at = model_point{file_value(p.x), file_value(p.y)};
      if (p.letter == 'P') o.radius = file_value(p.radius);
      // Only externals and stores carry a size, and only stores carry the double_line setting.
      if (p.letter == 'E' || p.letter == 'S') {
        o.size = model_point{file_value(p.width), file_value(p.height)};
      }
      if (p.letter == 'S') o.lines = p.double_line;
    }
    d.objects.push_back(std::move(o));
  }
  return d;
}

}  // namespace

model model_of(const project& p) {
  model m;
  for (const project_diagram& d : p.diagrams) {
    if (d.context_only) continue;
    m.diagrams.push_back(diagram_of(d));
    // Each process's minispec under its statement, line by line.
    for (model_object& o : m.diagrams.back().objects) {
      if (o.kind != model_kind::process) continue;
      for (const project_minispec& ms : p.minispecs) {
        if (ms.number != d.number || ms.process != o.number) continue;
        std::size_t start = 0;
        // The text is split on '\n': "a\n\nb\n" gives "a", "", "b", since a final newline starts
        // no further line. Each matching minispec appends its lines.
        while (start < ms.text.size()) {
          std::size_t end = ms.text.find('\n', start);
          if (end == std::string::npos) end = ms.text.size();
          o.minispec.push_back(ms.text.substr(start, end - start));
          start = end + 1;
        }
        o.minispec_line = 1;
      }
    }
  }
  return m;
}
