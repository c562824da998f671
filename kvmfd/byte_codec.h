#pragma once

// Little-endian fields for the dump files and the serial link's payloads: writing, and
// bounds-checked reading. Both sides also take a record's fields through one overloaded Field,
// so that a record's layout is written down once for writing and reading alike.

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
  // A 16-bit length, then the bytes; longer texts are cut at 65535 bytes.
  void Text(const std::string& text) { Counted(text, 0xFFFF, 2); }
  // One length byte, then the bytes; longer texts are cut at 255 bytes.
  void ShortText(const std::string& text) { Counted(text, 0xFF, 1); }
  void Bytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

  void Field(uint8_t v) { U8(v); }
  void Field(uint16_t v) { U16(v); }
  void Field(uint32_t v) { U32(v); }
  void Field(uint64_t v) { U64(v); }
  void Field(char c) { Char(c); }
  void Field(bool b) { Bool(b); }
  void Field(const std::string& text) { Text(text); }
  // A 16-bit count, then each element as `describe` lays it out.
  template <typename T, typename Describe>
  void List(const std::vector<T>& items, Describe describe) {
    U16(static_cast<uint16_t>(items.size()));
    for (const T& item : items) describe(item);
  }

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
  void Counted(const std::string& text, std::size_t most, int lengthWidth) {
    const std::size_t n = text.size() < most ? text.size() : most;
    Little(n, lengthWidth);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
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
  std::string Text() { return Counted(U16()); }
  std::string ShortText() { return Counted(U8()); }
  std::span<const uint8_t> Bytes(std::size_t n) {
    if (!Has(n)) return {};
    auto part = bytes_.subspan(pos_, n);
    pos_ += n;
    return part;
  }
  // Whatever is left.
  std::span<const uint8_t> Rest() { return Bytes(remaining()); }

  void Field(uint8_t& v) { v = U8(); }
  void Field(uint16_t& v) { v = U16(); }
  void Field(uint32_t& v) { v = U32(); }
  void Field(uint64_t& v) { v = U64(); }
  void Field(char& c) { c = Char(); }
  void Field(bool& b) { b = Bool(); }
  void Field(std::string& text) { text = Text(); }
  // A 16-bit count, then each element as `describe` lays it out; stops at the first failure.
  template <typename T, typename Describe>
  void List(std::vector<T>& items, Describe describe) {
    const uint16_t count = U16();
    for (uint16_t k = 0; k < count && !failed_; ++k) describe(items.emplace_back());
  }

  bool failed() const { return failed_; }
  void Fail() { failed_ = true; }
  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::size_t remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }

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
  std::string Counted(std::size_t n) {
    const auto part = Bytes(n);
    return std::string(part.begin(), part.end());
  }

  std::span<const uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace kvmfd
