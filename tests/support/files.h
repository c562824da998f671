#pragma once

// Scratch folders and whole files for the tests and benchmarks.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vizod::test {

// A fresh folder of its own, removed with everything in it at the end. It lies in `parent`, the
// system's temporary folder unless given.
class TempFolder {
 public:
  TempFolder();
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  // Names of the entries in the folder, sorted.
  std::vector<std::string> FileNames() const;

 private:
  std::filesystem::path path_;
};

// Names of the entries in a folder, sorted; none when it cannot be listed.
std::vector<std::string> FileNamesIn(const std::filesystem::path& folder);

// Whole files; a failure throws.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace vizod::test
