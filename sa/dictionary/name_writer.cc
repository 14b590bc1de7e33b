/*
 * Copies the name, adding a backslash before each character needs_backslash marks.
 */
#include "sa/dictionary/name_writer.h"

std::string escaped_name(const char* name) {
  std::string out;
  for (std::size_t i = 0; name[i]; ++i) {
    if (needs_backslash(name, i)) out += '\\';
    out += name[i];
  }
  return out;
}
