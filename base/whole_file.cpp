#include "base/whole_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "base/errors.h"
#include "base/folders.h"
#include "base/raw_file.h"

namespace vizod {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

std::string FileNameOf(const std::string& path) {
  return path.substr(FolderPart(path).size());
}

std::string SystemReason() {
  return std::strerror(errno);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

WholeFileWriter::WholeFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  static std::atomic<unsigned> counter{0};
  // An exclusive create with a fresh name never touches a file that someone else owns.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    tempPath_ = FolderPart(targetPath_) + "." + FileNameOf(targetPath_) + "." +
                std::to_string(raw_file::ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    fd_ = raw_file::CreateExclusive(tempPath_);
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
    if (written <= 0) Fail("gravar");
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

void WholeFileWriter::Commit() {
  Flush();
  if (!raw_file::SyncToDisk(fd_)) Fail("gravar");
  const int fd = fd_;
  fd_ = -1;
  if (!raw_file::Close(fd)) Fail("gravar");
  if (!raw_file::Replace(tempPath_, targetPath_)) Fail("substituir");
  tempPath_.clear();
}

void WholeFileWriter::Fail(const std::string& what) {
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

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  WholeFileWriter out(path);
  out.Write(bytes);
  out.Commit();
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

WholeFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  WholeFileRead result;
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
    result.status = ReadStatus::kAbsent;
    return result;
  }
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    result.status = ReadStatus::kAbsent;
    result.reason = SystemReason();
    return result;
  }
  const auto size = std::filesystem::file_size(path, error);
  if (!error && size > maxBytes) {
    result.status = ReadStatus::kTooLarge;
    return result;
  }
  if (!error) result.bytes.reserve(static_cast<std::size_t>(size));
  // Read to the end rather than to the size seen above: the file may change meanwhile.
  char chunk[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, file.get());
    if (n > maxBytes - result.bytes.size()) {
      result.bytes.clear();
      result.status = ReadStatus::kTooLarge;
      return result;
    }
    result.bytes.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  if (std::ferror(file.get())) {
    result.bytes.clear();
    result.reason = SystemReason();
    return result;
  }
  result.status = ReadStatus::kRead;
  return result;
}

std::string ReadWholeFileOrThrow(const std::string& path) {
  WholeFileRead read = ReadWholeFile(path);
  if (read.status == ReadStatus::kRead) return std::move(read.bytes);
  if (read.reason.empty()) read.reason = "não existe ou não é um arquivo";
  throw FileError("Não foi possível ler o arquivo " + path + " (" + read.reason + ")");
}

}  // namespace vizod
