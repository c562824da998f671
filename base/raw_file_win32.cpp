#include "base/raw_file.h"

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace vizod::raw_file {

int ProcessId() {
  return _getpid();
}

int CreateExclusive(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}

long WriteSome(int fd, const char* data, std::size_t size) {
  // One call takes at most what an unsigned count holds.
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return ::_write(fd, data, chunk);
}

bool SyncToDisk(int fd) {
  return ::_commit(fd) == 0;
}

bool Close(int fd) {
  return ::_close(fd) == 0;
}

void Remove(const std::string& path) {
  ::_unlink(path.c_str());
}

// rename() does not replace an existing file on Windows; the write-through flag returns only
// once the move is on the disk.
bool Replace(const std::string& from, const std::string& to) {
  if (::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD error = GetLastError();
  errno = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES
          : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
                                                                           : EIO;
  return false;
}

TargetKind TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode) {
  keptMode.reset();
  struct _stat64 info;
  if (::_stat64(path.c_str(), &info) != 0)
    return errno == ENOENT ? TargetKind::kNew : TargetKind::kOther;
  return (info.st_mode & _S_IFMT) == _S_IFREG ? TargetKind::kRegular : TargetKind::kOther;
}

// Windows keeps no permission bits of ours to carry over.
void KeepMode(int, unsigned) {}

int OpenRegularForReading(const std::string& path, bool& notRegular) {
  std::error_code error;
  notRegular = !std::filesystem::is_regular_file(path, error) && !error;
  if (notRegular) return -1;
  return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

std::FILE* StreamOf(int fd) {
  return ::_fdopen(fd, "rb");
}

void RemoveInSignalHandler(const char* path) {
  ::_unlink(path);
}

// The user's temporary folder lies in the user's profile, which only the user (and the
// administrators) may enter; a folder made in it inherits that.
std::string MakePrivateFolder() {
  char parent[MAX_PATH + 1];
  const DWORD length = ::GetTempPathA(sizeof parent, parent);
  if (length == 0 || length > MAX_PATH) {
    errno = ENOENT;
    return {};
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string path = std::string(parent, length) + "vizod-u-" + std::to_string(_getpid()) +
                             "-" + std::to_string(::GetTickCount()) + "-" +
                             std::to_string(counter++);
    if (::CreateDirectoryA(path.c_str(), nullptr)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = EACCES;
  return {};
}

// A console's Ctrl+C handler runs on a thread of its own on Windows, where the usual calls are
// safe.
void RemoveFolderInSignalHandler(const char* path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

}  // namespace vizod::raw_file
