/*
 * Both tests use stat, so any stat failure, such as a missing permission on the path, reads as
 * absent.
 */
#include "sa/platform/file_exists.h"

#include <sys/stat.h>

bool file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool regular_file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
