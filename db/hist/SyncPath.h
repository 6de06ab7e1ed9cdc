// Flushes a file or a folder to the disk, so that a rename never publishes data still in
// flight (throws std::filesystem::filesystem_error).
#pragma once

#include <string>

void SyncPath(const std::string& path, bool bDirectory);
