#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace vizod {

// The 1933-byte device information record that the device library fills. Texts end at their
// first zero byte or at their width; integers are little-endian.
class DeviceInfo {
 public:
  static constexpr int32_t kSize = 1933;
  static constexpr std::size_t kSerialOffset = 357, kSerialWidth = 22;
  static constexpr std::size_t kImOffset = 368, kImStride = 117, kImWidth = 21;
  static constexpr std::size_t kModelOffset = 400, kModelWidth = 21;
  static constexpr std::size_t kCurrentUserOffset = 1847;
  static constexpr std::size_t kFirmwareOffset = 1849, kFirmwareWidth = 12;
  static constexpr std::size_t kMfdSerialOffset = 1870, kMfdSerialWidth = 22;

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  void Clear() { bytes_.fill(0); }

  std::string SerialNumber() const { return Text(kSerialOffset, kSerialWidth); }
  std::string Model() const { return Text(kModelOffset, kModelWidth); }
  std::string Firmware() const { return Text(kFirmwareOffset, kFirmwareWidth); }
  std::string MfdSerial() const { return Text(kMfdSerialOffset, kMfdSerialWidth); }
  int16_t CurrentUser() const {
    return static_cast<int16_t>(bytes_[kCurrentUserOffset] | (bytes_[kCurrentUserOffset + 1] << 8));
  }
  // The IM of user n, or nothing when that field would not lie wholly inside the record.
  std::optional<std::string> UserIm(int n) const {
    if (n < 0) return std::nullopt;
    const std::size_t offset = kImOffset + kImStride * static_cast<std::size_t>(n);
    if (offset + kImWidth > static_cast<std::size_t>(kSize)) return std::nullopt;
    return Text(offset, kImWidth);
  }

  // Writers, for the library and the tests that build records.
  void SetText(std::size_t offset, std::size_t width, const std::string& text) {
    for (std::size_t i = 0; i < width; ++i) bytes_[offset + i] = 0;
    for (std::size_t i = 0; i < width && i < text.size(); ++i)
      bytes_[offset + i] = static_cast<uint8_t>(text[i]);
  }
  void SetCurrentUser(int16_t n) {
    bytes_[kCurrentUserOffset] = static_cast<uint8_t>(n & 0xFF);
    bytes_[kCurrentUserOffset + 1] = static_cast<uint8_t>((static_cast<uint16_t>(n) >> 8) & 0xFF);
  }

 private:
  std::string Text(std::size_t offset, std::size_t width) const {
    std::string text;
    for (std::size_t i = 0; i < width && bytes_[offset + i] != 0; ++i)
      text.push_back(static_cast<char>(bytes_[offset + i]));
    return text;
  }

  std::array<uint8_t, kSize> bytes_{};
};

}  // namespace vizod
