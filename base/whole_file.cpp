#include "base/whole_file.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/errors.h"
#include "base/folders.h"
#include "base/raw_file.h"

namespace vizod {

namespace {

constexpr std::size_t kFlushSize = std::size_t{1} << 20;
// A large file is not written to the disk only at the end: every so many bytes a sync on a thread
// of its own writes what has come so far and commits the room the file system has given it, the
// costliest part of a first sync. The final sync then waits for little more than the last bytes.
constexpr std::uint64_t kEarlySyncStep = std::uint64_t{8} << 20;
constexpr int kNameAttempts = 100;

constexpr const char* kNotRegular = "não é um arquivo comum";
constexpr const char* kLink = "é um link simbólico";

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

// Likewise the private temporary folder in use.
char signalFolderPath[kTempPathCapacity];
volatile std::sig_atomic_t signalFolderPathSet = 0;

extern "C" void RemoveTemporaryFileAndEnd(int signalNumber) {
  if (signalTempPathSet) raw_file::RemoveInSignalHandler(signalTempPath);
  if (signalFolderPathSet) raw_file::RemoveFolderInSignalHandler(signalFolderPath);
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
    case ENAMETOOLONG:
      return "nome de arquivo longo demais";
    default:
      return std::strerror(errorNumber);
  }
}

namespace {

// Refuses a target that is a link or no regular file; gives the mode a file it replaces keeps.
std::optional<unsigned> CheckedTarget(const std::string& targetPath) {
  std::optional<unsigned> keptMode;
  const raw_file::TargetKind target = raw_file::TargetIsWritable(targetPath, keptMode);
  if (target == raw_file::TargetKind::kLink || target == raw_file::TargetKind::kOther) {
    const char* reason = target == raw_file::TargetKind::kLink ? kLink : kNotRegular;
    throw FileError("Não foi possível gravar o arquivo " + targetPath + " (" + reason + ")",
                    reason);
  }
  return keptMode;
}

}  // namespace

WholeFileWriter::WholeFileWriter(std::string targetPath) : targetPath_(std::move(targetPath)) {
  const std::optional<unsigned> keptMode = CheckedTarget(targetPath_);
  static std::atomic<unsigned> counter{0};
  // An exclusive create with a fresh name never touches a file that someone else owns.
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    tempPath_ = FolderPart(targetPath_) + "." + FileNameOf(targetPath_) + "." +
                std::to_string(raw_file::ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
    fd_ = raw_file::CreateExclusive(tempPath_);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    const std::string reason = SystemReason();
    throw FileError("Não foi possível criar o arquivo " + targetPath_ + " (" + reason + ")",
                    reason);
  }
  AnnounceTemporaryFile(tempPath_);
  if (keptMode) raw_file::KeepMode(fd_, *keptMode);
}

WholeFileWriter::~WholeFileWriter() {
  Discard();
}

void WholeFileWriter::Write(std::string_view bytes) {
  if (bytes.size() > kFlushSize - pendingSize_) Flush();
  if (bytes.size() >= kFlushSize) {
    WriteAll(bytes);  // a large block goes to the file as it is, rather than through the buffer
  } else if (!bytes.empty()) {
    if (pending_.data() == nullptr) pending_ = PageBlock(kFlushSize);
    std::memcpy(static_cast<char*>(pending_.data()) + pendingSize_, bytes.data(), bytes.size());
    pendingSize_ += bytes.size();
    if (pendingSize_ == kFlushSize) Flush();
  }
  if (written_ - earlySyncedSize_ >= kEarlySyncStep && !earlySyncRunning_) SyncEarlyInBackground();
}

void WholeFileWriter::SyncEarlyInBackground() {
  WaitForEarlySync();  // the last one has ended: only its thread is left
  earlySyncedSize_ = written_;
  earlySyncRunning_ = true;
  try {
    earlySync_ = std::thread([this, fd = fd_] {
      if (!raw_file::SyncToDisk(fd)) earlySyncError_ = errno;
      earlySyncRunning_ = false;
    });
  } catch (const std::system_error&) {
    // No thread to spare: Commit's sync does it all, as it would for a small file.
    earlySyncRunning_ = false;
  }
}

void WholeFileWriter::WaitForEarlySync() noexcept {
  if (earlySync_.joinable()) earlySync_.join();
}

void WholeFileWriter::Flush() {
  WriteAll(std::string_view(static_cast<const char*>(pending_.data()), pendingSize_));
  pendingSize_ = 0;
}

void WholeFileWriter::WriteAll(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long written = raw_file::WriteSome(fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("gravar");
    done += static_cast<std::size_t>(written);
  }
  written_ += bytes.size();
}

void WholeFileWriter::Retarget(std::string targetPath) {
  const std::optional<unsigned> keptMode = CheckedTarget(targetPath);
  targetPath_ = std::move(targetPath);
  if (keptMode) raw_file::KeepMode(fd_, *keptMode);
}

void WholeFileWriter::FinishInBackground() {
  Flush();
  pending_ = PageBlock();
  if (written_ > earlySyncedSize_) SyncEarlyInBackground();
}

void WholeFileWriter::Commit() {
  Flush();
  WaitForEarlySync();
  // A failed sync may not be reported twice: the early one's failure is this file's failure.
  if (const int error = earlySyncError_; error != 0) {
    errno = error;
    Fail("gravar");
  }
  if (!raw_file::SyncToDisk(fd_)) Fail("gravar");
  const int fd = fd_;
  fd_ = -1;
  if (!raw_file::Close(fd)) Fail("gravar");
  if (!raw_file::Replace(tempPath_, targetPath_)) Fail("substituir");
  ForgetTemporaryFile(tempPath_);
  tempPath_.clear();
}

void WholeFileWriter::Fail(const std::string& what) {
  const std::string reason = SystemReason();
  Discard();
  throw FileError("Não foi possível " + what + " o arquivo " + targetPath_ + " (" + reason + ")",
                  reason);
}

void WholeFileWriter::Discard() noexcept {
  WaitForEarlySync();  // it still uses the file
  if (fd_ >= 0) raw_file::Close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) {
    ForgetTemporaryFile(tempPath_);
    raw_file::Remove(tempPath_);
  }
  tempPath_.clear();
}

PrivateTemporaryFolder::PrivateTemporaryFolder() : path_(raw_file::MakePrivateFolder()) {
  if (path_.empty()) {
    const std::string reason = SystemReason();
    throw FileError("Não foi possível criar uma pasta temporária (" + reason + ")", reason);
  }
  // A path too long for the handler's buffer is still removed here, at the end.
  signalFolderPathSet = 0;
  if (path_.size() < kTempPathCapacity) {
    path_.copy(signalFolderPath, path_.size());
    signalFolderPath[path_.size()] = '\0';
    signalFolderPathSet = 1;
  }
}

PrivateTemporaryFolder::~PrivateTemporaryFolder() {
  if (signalFolderPathSet && path_ == signalFolderPath) signalFolderPathSet = 0;
  // Nothing the user needs is in it: a folder the system will not remove is left to the system's
  // own cleaning of its temporary folder rather than failing the task that ends here.
  std::error_code error;
  std::filesystem::remove_all(PathFromUtf8(path_), error);
}

namespace {

// The number of the process that made a private folder of this name; nothing for another name.
std::optional<std::uint64_t> ProcessOfPrivateFolder(std::string_view name) {
  if (!name.starts_with(raw_file::kPrivateFolderPrefix)) return std::nullopt;
  const std::string_view rest = name.substr(raw_file::kPrivateFolderPrefix.size());
  const std::size_t end = rest.find(raw_file::kPrivateFolderSeparator);
  if (end == 0 || end > 10 || end == std::string_view::npos) return std::nullopt;
  std::uint64_t process = 0;
  for (const char c : rest.substr(0, end)) {
    if (c < '0' || c > '9') return std::nullopt;
    process = process * 10 + static_cast<unsigned>(c - '0');
  }
  return process;
}

bool IsPrivateFolderOfEndedProcess(const std::filesystem::path& path) {
  const std::optional<std::uint64_t> process =
      ProcessOfPrivateFolder(Utf8FromPath(path.filename()));
  return process && *process != 0 && *process != raw_file::CurrentProcess() &&
         raw_file::IsUsersOwnFolder(Utf8FromPath(path)) && raw_file::ProcessHasEnded(*process);
}

}  // namespace

void RemoveTemporaryFoldersOfEndedProcesses(const std::string& parent) {
  if (parent.empty()) return;
  std::error_code error;
  std::filesystem::directory_iterator entries(PathFromUtf8(parent), error);
  if (error) return;
  std::vector<std::filesystem::path> ended;
  for (const auto& entry : entries) {
    if (IsPrivateFolderOfEndedProcess(entry.path())) ended.push_back(entry.path());
  }
  // Another run's leftovers are no failure of this one; what stays, the system cleans.
  for (const auto& folder : ended) std::filesystem::remove_all(folder, error);
}

void RemoveTemporaryFoldersOfEndedProcesses() {
  RemoveTemporaryFoldersOfEndedProcesses(raw_file::PrivateFolderParent());
}

void RemoveTemporaryFileOnInterrupt() {
  std::signal(SIGINT, RemoveTemporaryFileAndEnd);
  std::signal(SIGTERM, RemoveTemporaryFileAndEnd);
#if defined(SIGHUP)
  std::signal(SIGHUP, RemoveTemporaryFileAndEnd);
#endif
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
  bool notRegular = false;
  const int fd = raw_file::OpenRegularForReading(path, notRegular);
  if (fd < 0) {
    reason = notRegular ? kNotRegular : SystemReason();
    return nullptr;
  }
  std::FILE* file = raw_file::StreamOf(fd);
  if (file == nullptr) {
    reason = SystemReason();
    raw_file::Close(fd);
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
  const auto size = std::filesystem::file_size(PathFromUtf8(path), error);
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
  throw FileError("Não foi possível ler o arquivo " + path + " (" + read.reason + ")", read.reason);
}

}  // namespace vizod
