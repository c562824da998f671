#include "base/raw_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

int OpenHeld(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  struct stat info;
  int error = 0;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno == EWOULDBLOCK ? EBUSY : errno;
  } else if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EACCES;
  }
  if (error == 0) return fd;
  ::close(fd);
  errno = error;
  return -1;
}

long ReadSome(int fd, char* data, std::size_t size) {
  return static_cast<long>(::read(fd, data, size));
}

bool CutAndGoToEnd(int fd, std::uint64_t size) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return false;
  if (static_cast<std::uint64_t>(info.st_size) > size &&
      ::ftruncate(fd, static_cast<off_t>(size)) != 0)
    return false;
  return ::lseek(fd, 0, SEEK_END) >= 0;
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
  if (::lstat(path.c_str(), &info) != 0)
    return errno == ENOENT ? TargetKind::kNew : TargetKind::kOther;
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

const std::string_view kPrivateFolderPrefix = "vizod-u.";
const char kPrivateFolderSeparator = '.';

std::string PrivateFolderParent() {
  // TMPDIR as the user set it when it names a folder by its full path, else the system's.
  const char* chosen = std::getenv("TMPDIR");
  std::string parent = chosen != nullptr && chosen[0] == '/' ? chosen : "/tmp";
  while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
  if (parent != "/") parent += '/';
  return parent;
}

bool IsUsersOwnFolder(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
         status.st_uid == ::geteuid();
}

std::uint64_t CurrentProcess() {
  return static_cast<std::uint64_t>(::getpid());
}

bool ProcessHasEnded(std::uint64_t process) {
  if (process > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return true;
  // EPERM: a process of that number runs, under another user.
  return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

std::string MakePrivateFolder() {
  std::string pattern = PrivateFolderParent() + std::string(kPrivateFolderPrefix) +
                        std::to_string(::getpid()) + kPrivateFolderSeparator + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // A fresh name with mode 0700, made in one step: nobody else can have made it, or enter it.
  if (::mkdtemp(name.data()) == nullptr) return {};
  return name.data();
}

void RemoveFolderInSignalHandler(const char* path) {
#if defined(__linux__)
  // The folder's entries are read with the system call itself: the C library's folder reading
  // allocates, which a signal handler may not.
  const int folder = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    alignas(8) char entries[4096];
    // Removing entries while reading on may skip some: a pass that removed any is followed by
    // another from the start, until one finds nothing left to remove.
    for (bool removed = true; removed;) {
      removed = false;
      ::lseek(folder, 0, SEEK_SET);
      long size;
      while ((size = ::syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
        for (long at = 0; at < size;) {
          // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
          unsigned short length;
          std::memcpy(&length, entries + at + 16, sizeof length);
          const char* name = entries + at + 19;
          if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
              ::unlinkat(folder, name, 0) == 0)
            removed = true;
          at += length;
        }
      }
    }
    ::close(folder);
  }
#endif
  ::rmdir(path);
}

}  // namespace vizod::raw_file
