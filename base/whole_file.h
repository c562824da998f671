#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "base/page_memory.h"

namespace vizod {

// Writes a file whole or not at all: the bytes go to a new temporary file in the target's folder,
// which Commit renames over the target. Until then the target (if any) stays as it was; a writer
// destroyed without Commit removes its temporary file. Errors throw FileError.
class WholeFileWriter {
 public:
  explicit WholeFileWriter(std::string targetPath);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  void Write(std::string_view bytes);
  // Makes Commit put the file at `targetPath` instead, a name in the same folder, checked as the
  // constructor checks its target: a file whose name is only known once it is written.
  void Retarget(std::string targetPath);
  // No more bytes come: the ones waiting go to the file, its memory is given back, and the sync
  // starts on a thread of its own, so that a file finished long before its Commit (one of several
  // written together) has nothing left to wait for then.
  void FinishInBackground();
  void Commit();

 private:
  void Flush();
  void WriteAll(std::string_view bytes);
  void Discard() noexcept;
  [[noreturn]] void Fail(const std::string& what);
  void SyncEarlyInBackground();
  void WaitForEarlySync() noexcept;

  std::string targetPath_;
  std::string tempPath_;
  int fd_ = -1;
  PageBlock pending_;  // kFlushSize bytes, the first pendingSize_ of them waiting
  std::size_t pendingSize_ = 0;
  std::uint64_t written_ = 0;  // bytes that have gone to the file
  // A large file is synced to the disk now and then while it is written, on a thread of its own;
  // Commit's own sync then has little left to do.
  std::thread earlySync_;
  std::atomic<bool> earlySyncRunning_{false};
  std::atomic<int> earlySyncError_{0};  // errno of a failed early sync
  std::uint64_t earlySyncedSize_ = 0;
};

// A folder of the process's own for the intermediate files of a task, in the user's temporary
// folder: made new, only the user may enter it (mode 0700; on Windows the user's profile keeps
// others out), and it is removed with all it holds when the object ends, or when a signal that
// RemoveTemporaryFileOnInterrupt handles ends the process. Throws FileError when it cannot be
// made.
class PrivateTemporaryFolder {
 public:
  PrivateTemporaryFolder();
  ~PrivateTemporaryFolder();
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
  PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Removes the private temporary folders that runs of this program left when they were ended
// without a chance to clean up (killed, or the machine switched off): they may hold a shop's
// sales. Looks in `parent` (by default where the folders are made); a folder that cannot go is
// left to the system's own cleaning.
void RemoveTemporaryFoldersOfEndedProcesses();
void RemoveTemporaryFoldersOfEndedProcesses(const std::string& parent);

// From now on SIGINT, SIGTERM and SIGHUP remove the temporary file of the writer in progress and
// the private temporary folder in use, if any, before the process ends as those signals end it.
void RemoveTemporaryFileOnInterrupt();

// Writes `bytes` as the whole file at `path` through a WholeFileWriter. Throws FileError.
void WriteWholeFile(const std::string& path, std::string_view bytes);
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

// How a whole-file read ended.
enum class ReadStatus {
  kRead,
  kAbsent,    // nothing at the path is a regular file, or it cannot be opened
  kTooLarge,  // it holds more than the reader's limit; nothing of it was kept
  kFailed,    // it was opened, but reading it failed
};

struct WholeFileRead {
  ReadStatus status = ReadStatus::kFailed;
  std::string bytes;   // the file's bytes when status is kRead
  std::string reason;  // the system's words for what went wrong, else empty
};

inline constexpr std::size_t kAnyFileSize = std::numeric_limits<std::size_t>::max();

// The system's reason for a failure, in Portuguese for the ones a user meets and can act on
// (full disk, no permission, missing file); the system's own words for the rest.
std::string SystemErrorText(int errorNumber);

// Opens the regular file at `path` for reading in binary, without blocking on a FIFO or a
// device; anything but a regular file is refused. Null with the system's words (or "não é um
// arquivo comum") in `reason` when it cannot.
std::FILE* OpenRegularFileForReading(const std::string& path, std::string& reason);

// Reads the regular file at `path` whole, refusing one of more than `maxBytes` bytes.
WholeFileRead ReadWholeFile(const std::string& path, std::size_t maxBytes = kAnyFileSize);

// The file's bytes; FileError "Não foi possível ler o arquivo <path> (<reason>)" otherwise.
std::string ReadWholeFileOrThrow(const std::string& path);

}  // namespace vizod
