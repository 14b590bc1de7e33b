// Any text through the model reader; a model it accepts goes through the
// text writer, which must give text that reads back to the same text, and
// through the diagram file writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sa/model/diagram_writer.h"
#include "sa/model/model_reader.h"
#include "sa/model/model_writer.h"
#include "sa/text/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<model_error> errors;
  model m = read_model(text, errors);
  for (const model_error& e : errors) {
    if (e.line < 1 || e.column < 1 || e.message.empty()) __builtin_trap();
  }
  if (!errors.empty()) return 0;
  // As sakit text writes it: the model's Latin-1 as UTF-8.
  std::string written = latin1_to_utf8(write_model(m));
  std::vector<model_error> again_errors;
  model again = read_model(written, again_errors);
  if (!again_errors.empty() || latin1_to_utf8(write_model(again)) != written) __builtin_trap();
  for (const model_diagram& d : m.diagrams) write_diagram_file(d, "fuzz.sa");
  return 0;
}
