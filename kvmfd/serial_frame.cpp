/*
 * Builds the link's frames and takes them back apart from a byte stream, with a CRC-16 over
 * command, sequence, length and payload, and a table-driven CRC-32. FrameDecoder keeps the bytes
 * fed to it; each Next() drops noise before an STX and then takes one whole frame, reports a
 * damaged one, or waits for more bytes.
 */
#include "kvmfd/serial_frame.h"

#include <algorithm>
#include <array>

#include "kvmfd/byte_codec.h"

namespace kvmfd::link {

// Shifts MSB first from 0xFFFF, with no final inversion; the decoder recomputes it the same way.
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

}  // namespace

// Inverting on entry and exit lets a previous result passed back as `crc` continue the same
// running checksum.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrc32Table();
  crc = ~crc;
  for (uint8_t byte : bytes) crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> EncodeFrame(const Frame& frame) {
  ByteWriter out;
  out.U8(kStx);
  out.U8(frame.command);
  out.U8(frame.sequence);
  out.U16(static_cast<uint16_t>(frame.payload.size()));
  out.Bytes(frame.payload);
  // Skips the STX; the length went little-endian through ByteWriter.
  const uint16_t crc = Crc16(std::span<const uint8_t>(out.bytes()).subspan(1));
  // The CRC alone goes high byte first.
  out.U8(static_cast<uint8_t>(crc >> 8));
  out.U8(static_cast<uint8_t>(crc & 0xFF));
  return std::move(out.bytes());
}

void FrameDecoder::Feed(std::span<const uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameDecoder::Event FrameDecoder::Next(Frame& frame) {
  for (;;) {
    // Noise before a frame start is line garbage: drop it.
    auto stx = std::find(buffer_.begin(), buffer_.end(), kStx);
    buffer_.erase(buffer_.begin(), stx);
    // The STX stays at the front until the five header bytes are there.
    if (buffer_.size() < kHeaderSize) return Event::kNone;
    const std::size_t length = ByteReader(std::span(buffer_).subspan(3, 2)).U16();
    if (length > kMaxPayload) {
      // No frame is that long: this STX was a noise byte, look for the next one.
      buffer_.erase(buffer_.begin());
      continue;
    }
    const std::size_t total = kHeaderSize + length + kTrailerSize;
    if (buffer_.size() < total) return Event::kNone;
    // For a 10-byte payload, total is 17: the CRC covers bytes 1 to 14 and sits in bytes 15 and
    // 16.
    const uint16_t expected = Crc16(std::span<const uint8_t>(buffer_).subspan(1, total - 3));
    const uint16_t received = static_cast<uint16_t>((buffer_[total - 2] << 8) | buffer_[total - 1]);
    if (expected != received) {
      // The damaged frame is consumed whole, so the next call starts after it.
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

}  // namespace kvmfd::link
