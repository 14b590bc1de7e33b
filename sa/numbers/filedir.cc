/*
 * Lists the ordinary files of the current directory whose names match an 8.3 wildcard pattern.
 * Pattern and name are each spread into 11 blank-padded fields and compared field by field,
 * ignoring ASCII case, with "?" matching anything. find_files copies each matching name into an
 * index that grows 20 slots at a time. It then sorts the copies by byte, packs them into one list
 * block, and frees the index and the copies.
 */
#include "sa/numbers/filedir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sa/platform/file_exists.h"
#include "sa/platform/memory.h"
#include "sa/platform/streams.h"
#include "sa/text/ascii_case.h"

namespace {

// With 45 matches the index is allocated three times, at 20, 40 and 60 slots.
constexpr int kIndexStep = 20;

char fold(char c) { return static_cast<char>(to_upper_ascii(static_cast<unsigned char>(c))); }

// An 8.3 name as the 11 characters of its base name and extension, padded
// with blanks; a "*" in the pattern fills the rest of its part with "?".
// False when the name does not fit 8.3 (such a name matches nothing).
bool to_fields(const char* text, char (&fields)[11], bool pattern) {
  // The padding lets short parts compare. "0?.DFD" matches "0.DFD" because "?" meets a blank,
  // while "0.DF" misses "0*.DFD" on its blank third extension field.
  std::memset(fields, ' ', sizeof fields);
  const char* dot = std::strchr(text, '.');
  std::size_t base = dot ? static_cast<std::size_t>(dot - text) : std::strlen(text);
  const char* ext = dot ? dot + 1 : "";
  // A second dot, as in "0.DFD.BAK", makes the name no 8.3 name.
  if (std::strchr(ext, '.')) return false;
  auto fill = [&](const char* part, std::size_t length, int offset, std::size_t room) {
    for (std::size_t i = 0; i < length; ++i) {
      if (pattern && part[i] == '*') {
        for (std::size_t j = i; j < room; ++j) fields[offset + j] = '?';
        return true;
      }
      if (i >= room) return false;
      fields[offset + i] = part[i];
    }
    return true;
  };
  return fill(text, base, 0, 8) && fill(ext, std::strlen(ext), 8, 3);
}

bool is_ordinary_file(const dirent* d) {
  if (d->d_name[0] == '.') return false;  // hidden
  if (d->d_type == DT_REG) return true;
  // Links and entries of unknown type are settled by regular_file_exists on the bare name, which
  // refers to the current directory, the one being read.
  if (d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) return false;
  return regular_file_exists(d->d_name);
}

// strcmp puts "0!.DFD" before "0.DFD", since "!" is below ".".
bool byte_order(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

}  // namespace

void report_filedir_out_of_memory() {
  std::fputs("Out of memory in filedir!\n", diag_err());
  std::fflush(diag_err());
}

bool dos_name_matches(const char* pattern, const char* name) {
  char p[11], n[11];
  if (!to_fields(pattern, p, true) || !to_fields(name, n, false)) return false;
  for (int i = 0; i < 11; ++i) {
    if (p[i] != '?' && fold(p[i]) != fold(n[i])) return false;
  }
  return true;
}

const char* list_next(const char* name) { return name + std::strlen(name) + 1; }

char* find_files(const char* pattern) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return nullptr;
  char** index = nullptr;
  int count = 0;
  int room = 0;
  bool out_of_memory = false;
  while (const dirent* d = readdir(dir)) {
    if (!dos_name_matches(pattern, d->d_name) || !is_ordinary_file(d)) continue;
    if (count == room) {
      auto** grown = static_cast<char**>(sa_alloc(sizeof(char*) * (room + kIndexStep)));
      if (grown == nullptr) {
        out_of_memory = true;
        // Stopping here keeps the names gathered so far; they are still sorted and listed.
        break;
      }
      if (count) std::memcpy(grown, index, sizeof(char*) * count);
      sa_free(index);
      index = grown;
      room += kIndexStep;
    }
    std::size_t length = std::strlen(d->d_name) + 1;
    auto* copy = static_cast<char*>(sa_alloc(length));
    if (copy == nullptr) {
      out_of_memory = true;
      break;
    }
    std::memcpy(copy, d->d_name, length);
    index[count++] = copy;
  }
  closedir(dir);
  if (out_of_memory) report_filedir_out_of_memory();

  char* list = nullptr;
  if (count > 0) {
    std::sort(index, index + count, byte_order);
    std::size_t size = 2;
    for (int i = 0; i < count; ++i) size += std::strlen(index[i]) + 1;
    list = static_cast<char*>(sa_alloc(size));
    // If the list block cannot be allocated, the result is null, but the copies are still freed
    // below.
    if (list == nullptr) {
      report_filedir_out_of_memory();
    } else {
      char* at = list;
      for (int i = 0; i < count; ++i) {
        std::size_t length = std::strlen(index[i]) + 1;
        std::memcpy(at, index[i], length);
        at += length;
      }
    }
  }
  for (int i = 0; i < count; ++i) sa_free(index[i]);
  sa_free(index);
  return list;
}
