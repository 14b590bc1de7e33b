// The expansion of diagram numbers into the file name lists of their diagram
// and minispec files (part of the numbering module).
#include <cstring>
#include <string>

#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"
#include "sa/platform/memory.h"

namespace {

// `name` and its NUL put in front of `list` (which may be none).
char* prepend(char* list, const char* name) {
  std::size_t name_size = std::strlen(name) + 1;
  std::size_t list_size = 1;  // an empty list is its ending NUL
  if (list) {
    const char* p = list;
    while (*p) p = list_next(p);
    list_size = static_cast<std::size_t>(p - list) + 1;
  }
  auto* grown = static_cast<char*>(sa_alloc(name_size + list_size + 1));
  if (grown == nullptr) {
    report_filedir_out_of_memory();
    return list;  // the list without the context diagram
  }
  std::memcpy(grown, name, name_size);
  if (list) std::memcpy(grown + name_size, list, list_size);
  sa_free(list);
  return grown;
}

}  // namespace

char* expand_dfd_number(const char* number, bool descendants) {
  if (check_dfd_number(number) != 0) return nullptr;
  std::string context_file;
  if (std::strcmp(number, "-1") == 0 && descendants) {
    // The context diagram's file as it is named on disk, so it can be opened.
    if (char* found = find_files("-.DFD")) {
      context_file = found;
      sa_free(found);
    }
    number = "0";
  }
  std::string pattern = dfd_base_name(number);
  if (descendants) pattern += '*';
  pattern += ".DFD";
  char* list = find_files(pattern.c_str());
  if (!context_file.empty()) list = prepend(list, context_file.c_str());
  return list;
}

char* expand_minispecs(const char* number, bool descendants) {
  if (check_dfd_number(number) != 0) return nullptr;
  if (number[0] == '-') {
    if (!descendants) return nullptr;
    number = "0";
  }
  std::string pattern = dfd_base_name(number);
  if (descendants) pattern += '*';
  pattern += ".MS?";
  return find_files(pattern.c_str());
}

char* expand_diagram_argument(const char* argument, std::string* number) {
  std::string text = argument;
  bool descendants = !text.empty() && text.back() == '*';
  if (descendants) text.pop_back();
  char* list = expand_dfd_number(text.c_str(), descendants);
  if (number) *number = std::move(text);
  return list;
}
