#include "kvmfd/serial_frame.h"

#include <algorithm>
#include <array>

namespace kvmfd::link {

uint16_t Crc16(std::span<const uint8_t> bytes, uint16_t crc) {
  // CRC-16/CCITT (polynomial 0x1021): catches every burst of up to 16 damaged bits.
  for (uint8_t byte : bytes) {
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

namespace {

std::array<uint32_t, 256> MakeCrc32Table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrc32Table();
  crc = ~crc;
  for (uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> EncodeFrame(const Frame& frame) {
  std::vector<uint8_t> out;
  out.reserve(kHeaderSize + frame.payload.size() + kTrailerSize);
  out.push_back(kStx);
  out.push_back(frame.command);
  out.push_back(frame.sequence);
  PutU16(out, static_cast<uint16_t>(frame.payload.size()));
  out.insert(out.end(), frame.payload.begin(), frame.payload.end());
  const uint16_t crc = Crc16(std::span<const uint8_t>(out).subspan(1));
  out.push_back(static_cast<uint8_t>(crc >> 8));
  out.push_back(static_cast<uint8_t>(crc & 0xFF));
  return out;
}

void FrameDecoder::Feed(std::span<const uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameDecoder::Event FrameDecoder::Next(Frame& frame) {
  for (;;) {
    // Noise before a frame start is line garbage: drop it.
    auto stx = std::find(buffer_.begin(), buffer_.end(), kStx);
    buffer_.erase(buffer_.begin(), stx);
    if (buffer_.size() < kHeaderSize) return Event::kNone;
    const std::size_t length = ReadU16(&buffer_[3]);
    if (length > kMaxPayload) {
      // No frame is that long: this STX was a noise byte, look for the next one.
      buffer_.erase(buffer_.begin());
      continue;
    }
    const std::size_t total = kHeaderSize + length + kTrailerSize;
    if (buffer_.size() < total) return Event::kNone;
    const uint16_t expected = Crc16(std::span<const uint8_t>(buffer_).subspan(1, total - 3));
    const uint16_t received = static_cast<uint16_t>((buffer_[total - 2] << 8) | buffer_[total - 1]);
    if (expected != received) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
      return Event::kDamaged;
    }
    frame.command = buffer_[1];
    frame.sequence = buffer_[2];
    frame.payload.assign(buffer_.begin() + kHeaderSize,
                         buffer_.begin() + static_cast<std::ptrdiff_t>(kHeaderSize + length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(total));
    return Event::kFrame;
  }
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

bool PayloadReader::Has(std::size_t n) {
  if (!ok_ || bytes_.size() - pos_ < n) ok_ = false;
  return ok_;
}

uint8_t PayloadReader::U8() {
  return Has(1) ? bytes_[pos_++] : 0;
}

uint16_t PayloadReader::U16() {
  if (!Has(2)) return 0;
  const uint16_t v = ReadU16(&bytes_[pos_]);
  pos_ += 2;
  return v;
}

uint32_t PayloadReader::U32() {
  if (!Has(4)) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[pos_ + static_cast<std::size_t>(i)];
  pos_ += 4;
  return v;
}

std::string PayloadReader::Text() {
  const std::size_t n = U8();
  if (!Has(n)) return {};
  std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                   bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
  pos_ += n;
  return text;
}

std::span<const uint8_t> PayloadReader::Rest() {
  if (!ok_) return {};
  auto rest = bytes_.subspan(pos_);
  pos_ = bytes_.size();
  return rest;
}

}  // namespace kvmfd::link
