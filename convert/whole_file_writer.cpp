#include "convert/whole_file_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/errors.h"

namespace vizod {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SystemReason() {
  return std::strerror(errno);
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  static std::atomic<unsigned> counter{0};
  // O_EXCL with a fresh name never touches a file that someone else owns; the mode lets the
  // umask decide the permissions, as for any file the user creates.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    tempPath_ = FolderOf(targetPath_) + "." + FileNameOf(targetPath_) + "." +
                std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    throw FileError("Não foi possível criar o arquivo " + targetPath_ + " (" + SystemReason() +
                    ")");
  }
  pending_.reserve(kFlushSize);
}

WholeFileWriter::~WholeFileWriter() {
  Discard();
}

void WholeFileWriter::Write(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kFlushSize) Flush();
}

void WholeFileWriter::Flush() {
  std::size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t written = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("gravar");
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

void WholeFileWriter::Commit() {
  Flush();
  if (::fsync(fd_) != 0) Fail("gravar");
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail("gravar");
  if (std::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) Fail("substituir");
  tempPath_.clear();
}

void WholeFileWriter::Fail(const std::string& what) {
  const std::string reason = SystemReason();
  Discard();
  throw FileError("Não foi possível " + what + " o arquivo " + targetPath_ + " (" + reason + ")");
}

void WholeFileWriter::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
}

}  // namespace vizod
