#pragma once

// The few file calls the whole-file writer needs, over file descriptors. One implementation per
// platform: raw_file_posix.cpp, raw_file_win32.cpp. Failures leave their reason in errno.

#include <cstddef>
#include <string>

namespace vizod::raw_file {

int ProcessId();
// A new file, opened for writing; -1 when it exists already or cannot be made.
int CreateExclusive(const std::string& path);
// Bytes written (some, at least one, when it succeeds); -1 on failure.
long WriteSome(int fd, const char* data, std::size_t size);
bool SyncToDisk(int fd);
bool Close(int fd);
void Remove(const std::string& path);
// Puts `from` in the place of `to` in one step, replacing `to` when it exists.
bool Replace(const std::string& from, const std::string& to);

}  // namespace vizod::raw_file
