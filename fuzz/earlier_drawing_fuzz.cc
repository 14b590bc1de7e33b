// Any text as the diagram file an earlier layout wrote: read back as the
// layout reads it, and kept under a model's diagram as the layout keeps it.
// What the layout would then write must be a file the reader takes back, or
// refused with errors: never a number or a place the file cannot hold.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sa/layout/earlier_drawing.h"
#include "sa/model/diagram_writer.h"
#include "sa/model/model_reader.h"
#include "sa/platform/streams.h"
#include "sa/project/project.h"
#include "tools/sakit/model_of_project.h"

namespace {

const char kModel[] =
    "diagram 0\nprocess 1 \"Take order\"\nexternal E1 \"Customer\"\nstore S1 \"Orders\"\n"
    "flow \"order\" E1 -> 1\nflow \"accepted order\" 1 -> S1\nflow \"order\" 1 -> E1\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  set_diag_streams(sink, sink);
  static int fd = memfd_create("earlier", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
    return 0;
  std::optional<project_diagram> read = read_diagram_file("/proc/self/fd/" + std::to_string(fd));
  if (!read) return 0;
  project p;
  p.diagrams.push_back(std::move(*read));
  model earlier = model_of(p);
  if (earlier.diagrams.empty()) return 0;
  std::vector<model_error> errors;
  model now = read_model(kModel, errors);
  if (!errors.empty()) __builtin_trap();
  model_diagram& d = now.diagrams.front();
  keep_earlier_drawing(d, earlier.diagrams.front());
  // Only what is placed can be written; the rest the layout would place.
  for (const model_object& o : d.objects) {
    if (!o.is_flow() && !o.at) return 0;
  }
  if (!diagram_file_errors(d).empty()) return 0;
  for (const model_object& o : d.objects) {
    if (o.number < 0 || o.number > 255) __builtin_trap();
    if (o.at && (o.at->x < 0 || o.at->x > 11000 || o.at->y < 0 || o.at->y > 8000)) __builtin_trap();
  }
  write_diagram_file(d, "fuzz.sa");
  return 0;
}
