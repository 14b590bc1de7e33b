/*
 * Records which minispec and diagram files the layout wrote, as a name-to-hash map whose text
 * minispec_record_text writes and parse_minispec_record reads back. Files are read through
 * regular_file_text, and may_replace_minispec lets the layout overwrite a file only when it is
 * absent, already holds the new text, or still hashes as its record entry says.
 */
#include "tools/sakit/minispec_record.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// A plain file name of the kind minispecs and diagrams have ("01.MS3",
// "01.DFD"): no folder, not hidden, printable ASCII only.
bool plain_recorded_name(std::string_view name) {
  // The extension must be exactly three characters after the last dot, either "MS" plus any third
  // one or "DFD": "01.MS3" (dot at 2, size 6) passes, while "01.MS" does not.
  std::size_t dot = name.rfind('.');
  if (name.empty() || name.front() == '.' || dot == std::string_view::npos ||
      name.size() != dot + 4 ||
      (name.substr(dot + 1, 2) != "MS" && name.substr(dot + 1) != "DFD")) {
    return false;
  }
  for (char c : name) {
    if (c == '/' || c <= ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> regular_file_text(const std::string& path, std::size_t most) {
  // A link fails to open and a FIFO opens without waiting, and fstat then turns every non-regular
  // file into none.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<std::string> text;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    text.emplace();
    char buffer[65536];
    while (text->size() < most) {
      std::size_t want = std::min(sizeof buffer, most - text->size());
      ssize_t n = read(fd, buffer, want);
      if (n < 0 && errno == EINTR) continue;
      // A failed read drops the partial text, while an empty file still gives an empty string
      // rather than none.
      if (n < 0) {
        text.reset();
        break;
      }
      if (n == 0) break;
      text->append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return text;
}

std::uint64_t text_hash(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::map<std::string, std::uint64_t> parse_minispec_record(std::string_view text) {
  std::map<std::string, std::uint64_t> record;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Only lowercase hex is accepted, so "00000000000000ff 01.MS3" gives 255. A bad digit just
    // sets `hex` false and the line is dropped, as is a line whose name ends in '\r'. A repeated
    // name keeps its last hash.
    if (line.size() < 18 || line[16] != ' ') continue;
    std::uint64_t hash = 0;
    bool hex = true;
    for (char c : line.substr(0, 16)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      hex &= digit >= 0;
      hash = hash * 16 + static_cast<std::uint64_t>(digit < 0 ? 0 : digit);
    }
    std::string_view name = line.substr(17);
    if (hex && plain_recorded_name(name)) record[std::string(name)] = hash;
  }
  return record;
}

std::map<std::string, std::uint64_t> read_minispec_record(const std::string& directory) {
  std::optional<std::string> text = regular_file_text(directory + "/" + kMinispecRecord);
  return text ? parse_minispec_record(*text) : std::map<std::string, std::uint64_t>{};
}

std::string minispec_record_text(const std::map<std::string, std::uint64_t>& record) {
  std::string out;
  for (const auto& [name, hash] : record) {
    char digits[17];
    // Lowercase 16-digit hex, the one form parse_minispec_record accepts, so the written record
    // reads back unchanged.
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    out += std::string(digits) + " " + name + "\n";
  }
  return out;
}

bool may_replace_minispec(const std::string& directory, const std::string& name,
                          const std::string& text,
                          const std::map<std::string, std::uint64_t>& record) {
  std::string path = directory + "/" + name;
  struct stat st;
  // A missing file may be written, but any other lstat failure refuses.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  std::optional<std::string> now = regular_file_text(path);
  if (!now) return false;
  if (*now == text) return true;
  auto listed = record.find(name);
  return listed != record.end() && listed->second == text_hash(*now);
}
