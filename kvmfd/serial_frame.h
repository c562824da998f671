#pragma once

// Frames of the printer's serial link: STX, command, sequence, 16-bit length, payload and a
// CRC-16 over everything between STX and the CRC.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/device_result.h"

namespace kvmfd::link {

inline constexpr uint8_t kStx = 0x02;
inline constexpr std::size_t kHeaderSize = 5;   // STX, command, sequence, length (2)
inline constexpr std::size_t kTrailerSize = 2;  // CRC-16
inline constexpr std::size_t kMaxBlock = 4096;  // memory bytes in one data answer
inline constexpr std::size_t kMaxPayload = kMaxBlock + 16;
// Each text of an identity answer; the record's fields are narrower still. Keeping the answer
// short keeps the wait for a port that does not answer short.
inline constexpr std::size_t kMaxIdentityText = 24;

// Commands, host to printer.
inline constexpr uint8_t kIdentify = 'I';
inline constexpr uint8_t kMemorySize = 'S';
inline constexpr uint8_t kReadBlock = 'R';
// Answers, printer to host.
inline constexpr uint8_t kIdentity = 'i';
inline constexpr uint8_t kSizeAnswer = 's';
inline constexpr uint8_t kBlockAnswer = 'd';
inline constexpr uint8_t kRefusal = 'e';
// Either way: the last frame arrived damaged, send it again.
inline constexpr uint8_t kNak = 0x15;

// Memory kinds on the wire: the library's own numbering.
inline constexpr uint8_t kMemoryMfd = vizod::Code(vizod::MemoryKind::kMfd);
inline constexpr uint8_t kMemoryMf = vizod::Code(vizod::MemoryKind::kMf);

struct Frame {
  uint8_t command = 0;
  uint8_t sequence = 0;
  std::vector<uint8_t> payload;
};

uint16_t Crc16(std::span<const uint8_t> bytes, uint16_t crc = 0xFFFF);
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

std::vector<uint8_t> EncodeFrame(const Frame& frame);

// Reassembles frames from a byte stream that may hold noise, stale frames and damaged ones.
class FrameDecoder {
 public:
  enum class Event { kNone, kFrame, kDamaged };

  // Feeds bytes; call Next() until it says kNone to take every frame they completed.
  void Feed(std::span<const uint8_t> bytes);
  Event Next(Frame& frame);
  void Reset() { buffer_.clear(); }

 private:
  std::vector<uint8_t> buffer_;
};

// Payloads are written and read with kvmfd/byte_codec.h: little-endian numbers, texts as
// ShortText (one length byte, then the bytes).

}  // namespace kvmfd::link
