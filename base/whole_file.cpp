#include "base/whole_file.h"

#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "base/errors.h"
#include "base/folders.h"

namespace vizod {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
constexpr int kNameAttempts = 100;

constexpr const char* kNotRegular = "não é um arquivo comum";

#if defined(_WIN32)
int CurrentProcessId() {
  return _getpid();
}
int CreateExclusive(const std::string& path) {
  return ::_open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
}
int WriteSome(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(size));
}
int SyncToDisk(int fd) {
  return ::_commit(fd);
}
int CloseFile(int fd) {
  return ::_close(fd);
}
int RemoveFile(const std::string& path) {
  return ::_unlink(path.c_str());
}
// rename() does not replace an existing file on Windows.
bool ReplaceTarget(const std::string& from, const std::string& to) {
  return ::MoveFileExA(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
// What is at `path` now: nothing (true, no mode), a regular file (true) or anything else (false).
bool TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode) {
  keptMode.reset();
  struct _stat64 info;
  if (::_stat64(path.c_str(), &info) != 0) return errno == ENOENT;
  return (info.st_mode & _S_IFMT) == _S_IFREG;
}
void KeepMode(int, unsigned) {}
int OpenForReading(const std::string& path, std::string& reason) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    reason = kNotRegular;
    return -1;
  }
  const int fd = ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) reason = SystemErrorText(errno);
  return fd;
}
std::FILE* StreamOf(int fd) {
  return ::_fdopen(fd, "rb");
}
#else
int CurrentProcessId() {
  return ::getpid();
}
int CreateExclusive(const std::string& path) {
  // The mode lets the umask decide the permissions, as for any file the user creates.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) {
  return ::write(fd, data, size);
}
int SyncToDisk(int fd) {
  return ::fsync(fd);
}
int CloseFile(int fd) {
  return ::close(fd);
}
int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str());
}
bool ReplaceTarget(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
// A device, a FIFO or a folder at the target would be replaced by a regular file, or block.
bool TargetIsWritable(const std::string& path, std::optional<unsigned>& keptMode) {
  keptMode.reset();
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) return false;
  keptMode = static_cast<unsigned>(info.st_mode & 07777);
  return true;
}
// The file being replaced may hold personal data under a narrow mode: the new one keeps it.
void KeepMode(int fd, unsigned mode) {
  ::fchmod(fd, static_cast<mode_t>(mode));
}
// Opening without blocking, then looking at what was opened, keeps a FIFO without a writer from
// hanging the open and a device from being read for ever.
int OpenForReading(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    reason = SystemErrorText(errno);
    return -1;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = kNotRegular;
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
std::FILE* StreamOf(int fd) {
  return ::fdopen(fd, "rb");
}
#endif

// The temporary file a signal handler removes. A handler may only look at plain memory, so the
// path lives in a fixed buffer, announced by the flag once it is whole.
constexpr std::size_t kTempPathCapacity = 4096;
char signalTempPath[kTempPathCapacity];
volatile std::sig_atomic_t signalTempPathSet = 0;

void AnnounceTemporaryFile(const std::string& path) {
  signalTempPathSet = 0;
  if (path.size() >= kTempPathCapacity) return;
  path.copy(signalTempPath, path.size());
  signalTempPath[path.size()] = '\0';
  signalTempPathSet = 1;
}

void ForgetTemporaryFile(const std::string& path) {
  if (signalTempPathSet && path == signalTempPath) signalTempPathSet = 0;
}

extern "C" void RemoveTemporaryFileAndEnd(int signalNumber) {
  if (signalTempPathSet) {
#if defined(_WIN32)
    ::_unlink(signalTempPath);
#else
    ::unlink(signalTempPath);
#endif
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

std::string FileNameOf(const std::string& path) {
  return path.substr(FolderPart(path).size());
}

std::string SystemReason() {
  return SystemErrorText(errno);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string SystemErrorText(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
      return "não há espaço livre no disco";
#if defined(EDQUOT)
    case EDQUOT:
      return "cota de disco esgotada";
#endif
    case EACCES:
    case EPERM:
      return "sem permissão";
    case EROFS:
      return "disco somente para leitura";
    case ENOENT:
      return "arquivo ou pasta inexistente";
    case EFBIG:
      return "arquivo grande demais";
    case EIO:
      return "erro de leitura ou gravação no dispositivo";
    default:
      return std::strerror(errorNumber);
  }
}

WholeFileWriter::WholeFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  std::optional<unsigned> keptMode;
  if (!TargetIsWritable(targetPath_, keptMode)) {
    throw FileError("Não foi possível gravar o arquivo " + targetPath_ + " (" + kNotRegular + ")");
  }
  static std::atomic<unsigned> counter{0};
  // An exclusive create with a fresh name never touches a file that someone else owns.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    tempPath_ = FolderPart(targetPath_) + "." + FileNameOf(targetPath_) + "." +
                std::to_string(CurrentProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    fd_ = CreateExclusive(tempPath_);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    throw FileError("Não foi possível criar o arquivo " + targetPath_ + " (" + SystemReason() +
                    ")");
  }
  AnnounceTemporaryFile(tempPath_);
  if (keptMode) KeepMode(fd_, *keptMode);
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
    const auto written = WriteSome(fd_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("gravar");
    done += static_cast<std::size_t>(written);
  }
  pending_.clear();
}

void WholeFileWriter::Commit() {
  Flush();
  if (SyncToDisk(fd_) != 0) Fail("gravar");
  const int fd = fd_;
  fd_ = -1;
  if (CloseFile(fd) != 0) Fail("gravar");
  if (!ReplaceTarget(tempPath_, targetPath_)) Fail("substituir");
  ForgetTemporaryFile(tempPath_);
  tempPath_.clear();
}

void WholeFileWriter::Fail(const std::string& what) {
  const std::string reason = SystemReason();
  Discard();
  throw FileError("Não foi possível " + what + " o arquivo " + targetPath_ + " (" + reason + ")");
}

void WholeFileWriter::Discard() noexcept {
  if (fd_ >= 0) CloseFile(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) {
    ForgetTemporaryFile(tempPath_);
    RemoveFile(tempPath_);
  }
  tempPath_.clear();
}

void RemoveTemporaryFileOnInterrupt() {
  std::signal(SIGINT, RemoveTemporaryFileAndEnd);
  std::signal(SIGTERM, RemoveTemporaryFileAndEnd);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  WholeFileWriter out(path);
  out.Write(bytes);
  out.Commit();
}

void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::FILE* OpenRegularFileForReading(const std::string& path, std::string& reason) {
  const int fd = OpenForReading(path, reason);
  if (fd < 0) return nullptr;
  std::FILE* file = StreamOf(fd);
  if (file == nullptr) {
    reason = SystemReason();
    CloseFile(fd);
  }
  return file;
}

WholeFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  WholeFileRead result;
  result.status = ReadStatus::kAbsent;
  if (path.empty()) return result;
  const std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileForReading(path, result.reason));
  if (!file) return result;
  result.status = ReadStatus::kFailed;
  std::error_code error;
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
