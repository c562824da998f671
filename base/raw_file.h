#pragma once

// The few file calls the whole-file writer needs, over file descriptors. One implementation per
// platform: raw_file_posix.cpp, raw_file_win32.cpp. Failures leave their reason in errno.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace vizod::raw_file {

int ProcessId();
// A new file, opened for writing; -1 when it exists already or cannot be made.
int CreateExclusive(const std::string& path);
// Bytes written (some, at least one, when it succeeds); -1 on failure.
long WriteSome(int fd, const char* data, std::size_t size);
bool SyncToDisk(int fd);
// A file kept by appending to it, opened for reading and writing at its start (made, private to
// the user, when missing), that no other process may write until it is closed. -1 on failure,
// with errno EBUSY when another process holds it, EACCES when it is no regular file.
int OpenHeld(const std::string& path);
// Bytes read, 0 at the end; -1 on failure.
long ReadSome(int fd, char* data, std::size_t size);
// Cuts the file to `size` bytes when it is longer and goes to its end.
bool CutAndGoToEnd(int fd, std::uint64_t size);
bool Close(int fd);
void Remove(const std::string& path);
// Puts `from` in the place of `to` in one step, replacing `to` when it exists.
bool Replace(const std::string& from, const std::string& to);

// What is at a path a whole file is to be put at. Only a new name or a regular file may be written
// (a device, a FIFO or a folder would be replaced by a regular file, or block; a symbolic link is
// refused rather than followed or replaced).
enum class TargetKind { kNew, kRegular, kLink, kOther };
// `keptMode` gets the permission bits of a regular file of the user's own being replaced, where
// the platform has them, for the new file to keep.
TargetKind TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode);
void KeepMode(int fd, unsigned mode);
// A regular file opened for reading; -1 otherwise, with `notRegular` set when something else is
// there (a FIFO without a writer or a device is refused without blocking), else errno set.
int OpenRegularForReading(const std::string& path, bool& notRegular);
std::FILE* StreamOf(int fd);
// Callable from a signal handler.
void RemoveInSignalHandler(const char* path);

// A new folder, that only the user may enter, inside the user's temporary folder: its path, or
// empty with errno set when none could be made.
std::string MakePrivateFolder();
// Removes the files in a folder made by MakePrivateFolder, then the folder; callable from a
// signal handler.
void RemoveFolderInSignalHandler(const char* path);
// The folder MakePrivateFolder makes its folders in, with its trailing separator.
std::string PrivateFolderParent();
// A private folder's name: this prefix, the number of the process that made it, the separator,
// then what makes the name unique.
extern const std::string_view kPrivateFolderPrefix;
extern const char kPrivateFolderSeparator;
// Whether `path` is a folder of this user's own, not a link to one.
bool IsUsersOwnFolder(const std::string& path);
std::uint64_t CurrentProcess();
// Whether no process of that number runs; a process of another user's still runs.
bool ProcessHasEnded(std::uint64_t process);

}  // namespace vizod::raw_file
