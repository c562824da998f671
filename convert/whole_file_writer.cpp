/*
 * Writes a file whole or not at all. Bytes go to a temporary file beside the target and are
 * buffered, then written out each time about 1 MiB has gathered. Only Commit flushes, syncs and
 * closes the file, then hands it to raw_file::Replace over the target. Any failure, or destruction
 * without Commit, closes and removes the temporary file through Discard.
 */
#include "convert/whole_file_writer.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "convert/errors.h"
#include "convert/raw_file.h"

namespace vizod {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(raw_file::PathSeparators());
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(raw_file::PathSeparators());
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SystemReason() {
  return std::strerror(errno);
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  static std::atomic<unsigned> counter{0};
  // An exclusive create with a fresh name never touches a file that someone else owns.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    // Example: target dir/a.txt in process 1234 gives dir/.a.txt.1234-0.tmp; the process id and a
    // counter shared by every writer keep names apart.
    tempPath_ = FolderOf(targetPath_) + "." + FileNameOf(targetPath_) + "." +
                std::to_string(raw_file::ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    fd_ = raw_file::CreateExclusive(tempPath_);
    // Only a name already taken earns another try, up to kNameAttempts; any other error ends the
    // loop.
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
    const long written = raw_file::WriteSome(fd_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes would never advance done, so it fails like an error; Fail throws.
    if (written <= 0) Fail("gravar");
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

void WholeFileWriter::Commit() {
  Flush();
  if (!raw_file::SyncToDisk(fd_)) Fail("gravar");
  const int fd = fd_;
  // fd_ goes to -1 before Close, so if Close fails, Discard does not close it again but still
  // removes the file.
  fd_ = -1;
  if (!raw_file::Close(fd)) Fail("gravar");
  if (!raw_file::Replace(tempPath_, targetPath_)) Fail("substituir");
  // Cleared so the destructor's Discard removes nothing once the target has been replaced.
  tempPath_.clear();
}

void WholeFileWriter::Fail(const std::string& what) {
  // errno is read before Discard, whose calls could change it.
  const std::string reason = SystemReason();
  Discard();
  throw FileError("Não foi possível " + what + " o arquivo " + targetPath_ + " (" + reason + ")");
}

void WholeFileWriter::Discard() noexcept {
  if (fd_ >= 0) raw_file::Close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) raw_file::Remove(tempPath_);
  tempPath_.clear();
}

}  // namespace vizod
