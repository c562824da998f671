/*
 * Implements the test helpers for scratch folders and whole files. TempFolder makes a folder under
 * a random name that did not exist before and removes it, with its contents, when destroyed. The
 * file functions pass through to the base whole-file routines, which throw on failure.
 */
#include "tests/support/files.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "base/whole_file.h"

namespace vizod::test {

TempFolder::TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}

TempFolder::TempFolder(const std::filesystem::path& parent) {
  // A single generator is seeded once per process and shared by every TempFolder.
  static std::mt19937_64 generator{std::random_device{}()};
  // Up to 100 random names are tried. A clash with an existing entry makes create_directory return
  // false, and the next name is tried.
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto folder = parent / ("vizod-test-" + std::to_string(generator() % 1000000000u));
    // True only when this call made it: never a folder that existed before.
    if (std::filesystem::create_directory(folder)) path_ = folder;
  }
  if (path_.empty()) throw std::runtime_error("cannot make a folder under " + parent.string());
  // Private to this user, as a temporary folder of the system's own would be.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

TempFolder::~TempFolder() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::FileNames() const {
  return FileNamesIn(path_);
}

std::vector<std::string> FileNamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // With an error_code, a folder that cannot be listed yields an empty list instead of an
  // exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, so the names are sorted to keep results comparable.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  WriteWholeFile(path, bytes);
}

std::string ReadFile(const std::string& path) {
  return ReadWholeFileOrThrow(path);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  WriteWholeFile(path, bytes);
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  const std::string bytes = ReadWholeFileOrThrow(path);
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

}  // namespace vizod::test
