// Making written files durable before they replace others: a crash right
// after a rename must not leave an empty file under the final name.
#pragma once

#include <string>

// fsync; true also where the file system has nothing to sync (EINVAL,
// ENOTSUP, EROFS); false, with errno set, when the sync failed.
bool sync_to_disk(int fd);

// Syncs the folder itself, so that the renames in it are on the disk.
// Nothing happens when it cannot be opened.
void sync_folder(const std::string& folder);
