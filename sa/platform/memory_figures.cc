/*
 * Reads MemAvailable in KiB and returns it in bytes, clamped to UINT_MAX. The result is 0 when the
 * file cannot be opened or the line is missing.
 */
#include "sa/platform/memory_figures.h"

#include <climits>
#include <cstdio>
#include <cstring>

unsigned memory_available() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  unsigned long long kib = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) break;
  }
  std::fclose(f);
  // For example, 8388608 kB is 8589934592 bytes, which is above UINT_MAX, so UINT_MAX is returned.
  unsigned long long bytes = kib * 1024ULL;
  return bytes > UINT_MAX ? UINT_MAX : static_cast<unsigned>(bytes);
}
