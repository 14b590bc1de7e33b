// Random diagrams through the reader and the page contents: whatever the
// input, the page must stay PostScript text with every string closed and
// nothing outside the procedure calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sa/diagram/dfd_reader.h"
#include "sa/diagram/dfdutils.h"
#include "sa/platform/streams.h"
#include "tools/tolvex/page_contents.h"

namespace {

// Strings balanced: every "(" outside a string opens one, every unescaped
// ")" inside closes it; no string left open at a line end.
bool balanced(const std::string& page) {
  int depth = 0;
  for (std::size_t i = 0; i < page.size(); ++i) {
    char c = page[i];
    if (depth > 0 && c == '\\') {
      ++i;
      continue;
    }
    if (c == '(')
      ++depth;
    else if (c == ')')
      --depth;
    else if (c == '\n' && depth != 0)
      return false;
    if (depth < 0 || depth > 1) return false;
  }
  return depth == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FILE* sink = std::fopen("/dev/null", "w");
  set_diag_streams(sink, sink);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line doubles as the caption number, to try odd captions too.
  std::string caption(text.substr(0, std::min<std::size_t>(text.find('\n'), 30)));
  text_reader in(text);
  parse_dfd(in);
  char* buf = nullptr;
  std::size_t len = 0;
  FILE* page = open_memstream(&buf, &len);
  draw_page_contents(page, caption.c_str(), dfd_title);
  std::fclose(page);
  bool ok = balanced(std::string(buf, len));
  std::free(buf);
  dfd_state_reset();
  if (!ok) __builtin_trap();
  return 0;
}
