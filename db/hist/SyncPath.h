// Flushes a file to the disk, so that a rename never publishes data still in flight (throws
// std::filesystem::filesystem_error). A folder's entries are flushed by CFolderFlush.
#pragma once

#include <string>

void SyncPath(const std::string& path);
