// Any text as a minispec, shown on its diagram's page and found by the
// index: no markup of its own reaches a page, no control character either,
// and however long it is, a page holds a bounded part of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sa/project/project.h"
#include "tools/sakit/site_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  project p;
  project_diagram d;
  d.file = "0.DFD";
  d.number = "0";
  d.title = "Orders";
  project_object process;
  process.letter = 'P';
  process.number = 1;
  process.name = "Take order";
  process.x = 2000;
  process.y = 2000;
  process.radius = 500;
  d.objects.push_back(process);
  p.diagrams.push_back(d);
  project_minispec ms;
  ms.file = "0.MS1";
  ms.number = "0";
  ms.process = 1;
  ms.text.assign(reinterpret_cast<const char*>(data), size);
  p.minispecs.push_back(ms);
  site_files site = make_site(p, {});
  for (const auto& [name, page] : site.files) {
    if (page.find("<script>") != std::string::npos || page.find("<x") != std::string::npos)
      __builtin_trap();
    for (std::size_t i = 0; i < page.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(page[i]);
      if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) __builtin_trap();
      if (c == 0xC2 && i + 1 < page.size() && static_cast<unsigned char>(page[i + 1]) < 0xA0)
        __builtin_trap();
    }
  }
  if (site.files["diagram-0.html"].size() > 64 * 1024 * 6 + 100000) __builtin_trap();
  return 0;
}
