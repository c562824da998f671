#include "base/raw_file.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace vizod::raw_file
