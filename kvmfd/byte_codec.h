#pragma once

// Little-endian field writing and bounds-checked reading for the dump files.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvmfd {

class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { Little(v, 2); }
  void U32(uint32_t v) { Little(v, 4); }
  void U64(uint64_t v) { Little(v, 8); }
  void Char(char c) { U8(static_cast<uint8_t>(c)); }
  void Bool(bool b) { U8(b ? 1 : 0); }
  // Longer texts are cut at 65535 bytes, the most a length prefix can say.
  void Text(const std::string& text) {
    const std::size_t n = text.size() < 0xFFFF ? text.size() : 0xFFFF;
    U16(static_cast<uint16_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  }
  void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  std::size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  // Overwrites a 32-bit field written earlier (a length known only afterwards).
  void PatchU32(std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }

 private:
  void Little(uint64_t v, int width) {
    for (int i = 0; i < width; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

// Every read past the end sets the failure flag and yields zeros, so a parser can read a whole
// record and check once.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t U8() { return static_cast<uint8_t>(Little(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Little(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
  uint64_t U64() { return Little(8); }
  char Char() { return static_cast<char>(U8()); }
  bool Bool() {
    const uint8_t b = U8();
    if (b > 1) failed_ = true;
    return b == 1;
  }
  std::string Text() {
    const std::size_t n = U16();
    if (!Has(n)) return {};
    std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return text;
  }
  std::span<const uint8_t> Bytes(std::size_t n) {
    if (!Has(n)) return {};
    auto part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }

  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }

 private:
  bool Has(std::size_t n) {
    if (failed_ || n > bytes_.size() - pos_) {
      failed_ = true;
      return false;
    }
    return true;
  }
  uint64_t Little(int width) {
    if (!Has(static_cast<std::size_t>(width))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += static_cast<std::size_t>(width);
    return v;
  }

  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace kvmfd
