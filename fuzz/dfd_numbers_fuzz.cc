// Any text as a diagram number and as a file name, through every conversion;
// what one conversion produces must convert back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sa/numbers/filedir.h"
#include "sa/numbers/sautil.h"

// When the text passes check_dfd_number, the file name made from it must pass its own check and
// convert back to a number that also passes. The base name of that number must equal the file name
// without its last four characters.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const char* t = text.c_str();

  if (check_dfd_number(t) == 0) {
    std::string file = dfd_file_name(t);
    if (check_dfd_file_name(file.c_str()) != 0) __builtin_trap();
    const char* back = file_name_to_dfd_number(file.c_str());
    if (back == nullptr || check_dfd_number(back) != 0) __builtin_trap();
    if (std::string(dfd_base_name(back)) != file.substr(0, file.size() - 4)) __builtin_trap();
  } else if (dfd_base_name(t) != nullptr) {
    __builtin_trap();
  }
  // Any text that converts to a number, whether or not the number is valid, must give at most 24
  // characters.
  if (const char* number = file_name_to_dfd_number(t)) {
    if (std::strlen(number) > 24) __builtin_trap();
  }
  // The remaining calls are made only to catch crashes, and their results go unchecked. The child
  // number is size % 60, so a size of 125 asks for child 5.
  strip_extension(t);
  set_current_dfd_number(t);
  parent_dfd_number();
  child_dfd_number(static_cast<std::int16_t>(size % 60));
  current_process_number();
  dos_name_matches(t, "0AB.DFD");
  dos_name_matches("0*.DFD", t);
  return 0;
}
