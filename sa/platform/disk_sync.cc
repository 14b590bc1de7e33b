/*
 * Makes files and folders durable with fsync, trying again whenever a signal interrupts the sync.
 */
#include "sa/platform/disk_sync.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

bool sync_to_disk(int fd) {
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // File systems that cannot sync count as success. Any other failure returns false and leaves
    // the reason in errno.
    return errno == EINVAL || errno == ENOTSUP || errno == EROFS;
  }
  return true;
}

void sync_folder(const std::string& folder) {
  // An empty folder name means the current directory.
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  sync_to_disk(fd);
  close(fd);
}
