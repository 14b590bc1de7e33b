// Any text through the diagram reader at every trace level, then released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/platform/debug_level.h"
#include "sa/platform/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The sink is opened once per process and shared by every run. Trace and problem text is still
  // formatted, then thrown away.
  static FILE* sink = std::fopen("/dev/null", "w");
  set_diag_streams(sink, sink);
  // The first byte picks a trace level from 0 to 9, so every trace branch of the reader can be
  // reached. For example, byte 47 gives level 7.
  debug_level = static_cast<std::int16_t>(size > 0 ? data[0] % 10 : 0);
  text_reader in(std::string_view(reinterpret_cast<const char*>(data), size));
  std::uint16_t flags = parse_dfd(in);
  // The reader must never set a bit that none of these five flags names.
  if (flags &
      ~(DFD_DUPLICATE | DFD_UNDEFINED | DFD_UNKNOWN_END | DFD_NO_ROUTE_MEMORY | DFD_SKIPPED_LINE)) {
    __builtin_trap();
  }
  // Every flow that was entered must have both ends and no null route point.
  for (dfd_object* f = flow_list; f; f = f->next) {
    if (f->source == nullptr || f->destination == nullptr) __builtin_trap();
    for (int i = 0; i < f->route_count; ++i) {
      if (f->route_points[i] == nullptr) __builtin_trap();
    }
  }
  // Frees the lists and the title so the next run starts empty.
  dfd_state_reset();
  return 0;
}
