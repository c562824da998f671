/*
 * Makes a fresh folder under the temp directory by trying up to 100 random suffixes.
 * create_directory returning true shows this call made it; the function throws after 100
 * collisions.
 */
#include "tests/platform/unique_folder.h"

#include <random>
#include <stdexcept>

namespace vizod::test {

std::filesystem::path MakeUniqueFolder(const std::string& prefix) {
  // A single generator is seeded once per process.
  static std::mt19937_64 generator{std::random_device{}()};
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto folder = base / (prefix + std::to_string(generator() % 1000000000u));
    // True only when this call made it.
    if (std::filesystem::create_directory(folder)) return folder;
  }
  throw std::runtime_error("cannot make a folder under " + base.string());
}

}  // namespace vizod::test
