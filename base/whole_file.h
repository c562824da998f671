#pragma once

#include <string>
#include <string_view>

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
  void Commit();

 private:
  void Flush();
  void Discard() noexcept;
  [[noreturn]] void Fail(const std::string& what);

  std::string targetPath_;
  std::string tempPath_;
  int fd_ = -1;
  std::string pending_;
};

}  // namespace vizod
