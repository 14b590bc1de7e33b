// Writing names back into a dictionary file so that the reader reads the same
// name: a backslash before each character of the escape set, and before a
// leading digit (which would otherwise start a number).
#pragma once

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace name_writer_detail {
struct escape_table {
  bool escaped[256] = {};
  constexpr escape_table() {
    for (unsigned char c : {'(', ')', '*', '+', '.', '=', '[', '\\', ']', '{', '|', '}'})
      escaped[c] = true;
    escaped[0x7F] = true;
  }
};
inline constexpr escape_table kEscapes;
}  // namespace name_writer_detail

// "(" ")" "*" "+" "." "=" "[" "\" "]" "{" "|" "}" and DEL.
inline bool in_escape_set(unsigned char c) { return name_writer_detail::kEscapes.escaped[c]; }

// True when the character at `index` of `name` is written after a backslash.
inline bool needs_backslash(const char* name, std::size_t index) {
  unsigned char c = static_cast<unsigned char>(name[index]);
  return in_escape_set(c) || (index == 0 && c >= '0' && c <= '9');
}

// A name's size and the backslashes it is written with.
struct name_measure {
  std::size_t size;
  std::size_t backslashes;
};
inline name_measure measure_name(const char* name) {
  name_measure m{0, 0};
  for (; name[m.size]; ++m.size) m.backslashes += needs_backslash(name, m.size);
  return m;
}

// The name as written into a dictionary file.
std::string escaped_name(const char* name);
