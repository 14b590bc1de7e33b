// Reads a dictionary text into a fresh store and collects everything a test
// asserts about it.
#pragma once

#include <string>
#include <string_view>

struct dictionary_read {
  int result;
  int entries;
  int errors;
  std::string messages;  // what went to the error stream
  std::string dump;      // dump_dictionary() afterwards
};

dictionary_read read_dictionary_text(std::string_view text, bool ignore_case = false);

// Everything the reader kept in the store, independent of entry order and of
// the order of alias group members: entries with their definitions, then the
// groups of two or more members.
std::string canonical_dictionary();
