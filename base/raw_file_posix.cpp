#include "base/raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vizod::raw_file {

int ProcessId() {
  return static_cast<int>(::getpid());
}

int CreateExclusive(const std::string& path) {
  // The mode lets the umask decide the permissions, as for any file the user creates.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

long WriteSome(int fd, const char* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}

bool SyncToDisk(int fd) {
  return ::fsync(fd) == 0;
}

bool Close(int fd) {
  return ::close(fd) == 0;
}

void Remove(const std::string& path) {
  ::unlink(path.c_str());
}

bool Replace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

TargetKind TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode) {
  keptMode.reset();
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? TargetKind::kNew : TargetKind::kOther;
  // A link in a folder others can write to may point anywhere the writer may write: only a
  // regular file itself is replaced.
  if (S_ISLNK(info.st_mode)) return TargetKind::kLink;
  if (!S_ISREG(info.st_mode)) return TargetKind::kOther;
  // The file being replaced may hold personal data under a narrow mode: the new one keeps it,
  // when it is the user's own. A mode set by someone else, or setuid, setgid and sticky bits,
  // would hand the new file to others.
  if (info.st_uid == ::geteuid()) keptMode = static_cast<unsigned>(info.st_mode & 0777);
  return TargetKind::kRegular;
}

void KeepMode(int fd, unsigned mode) {
  ::fchmod(fd, static_cast<mode_t>(mode));
}

// Opening without blocking, then looking at what was opened, keeps a FIFO without a writer from
// hanging the open and a device from being read for ever.
int OpenRegularForReading(const std::string& path, bool& notRegular) {
  notRegular = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    notRegular = true;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::FILE* StreamOf(int fd) {
  return ::fdopen(fd, "rb");
}

void RemoveInSignalHandler(const char* path) {
  ::unlink(path);
}

}  // namespace vizod::raw_file
