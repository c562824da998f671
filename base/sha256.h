#pragma once

// SHA-256 (FIPS 180-4), fed in pieces of any size, so that a file of any length is hashed in the
// memory of one read buffer. The archive's manifest proves each file with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vizod {

class Sha256 {
 public:
  Sha256();
  void Add(const void* data, std::size_t size);
  void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
  // The digest as 64 lower-case hexadecimal digits. The object is spent afterwards.
  std::string HexDigest();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t blockUsed_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// The SHA-256 of a whole file, read in fixed-size pieces; `size` gets the file's length. Throws
// FileError when the file cannot be read.
std::string Sha256OfFile(const std::string& path, std::uint64_t& size);

}  // namespace vizod
