/*
 * Runs the host's request-and-answer exchanges with the printer over a ByteChannel. Transact
 * numbers each request, sends it and feeds reads into the frame decoder until an answer with that
 * number arrives. It resends after silence, a damaged answer or a NAK until the attempts run out.
 * Identify, MemorySize and ReadMemory build their requests and check their answers on top of
 * Transact. Every failure leaves as a LinkError, whose device result ResultOf chooses.
 */
#include "kvmfd/serial_session.h"

#include <algorithm>
#include <array>

#include "kvmfd/byte_codec.h"
#include "kvmfd/cancellation.h"

namespace kvmfd::link {

vizod::DeviceResult ResultOf(Failure failure) {
  switch (failure) {
    case Failure::kPortFailed:
      return vizod::DeviceResult::kOffline;
    case Failure::kTooLarge:
      return vizod::DeviceResult::kOutOfMemory;
    case Failure::kTimeout:
    case Failure::kRefused:
      break;
  }
  return vizod::DeviceResult::kTimeout;
}

Clock::duration PrinterSession::TransferTime(std::size_t bytes) const {
  // Ten bit times a byte: start bit, eight data bits, stop bit.
  const auto micros = static_cast<int64_t>(bytes) * 10 * 1'000'000 / std::max<int32_t>(speed_, 1);
  // Example: 100 bytes at 9600 bit/s give 100 × 10 × 1,000,000 / 9600 = 104,166 µs. A speed of
  // zero or less counts as 1.
  return std::chrono::microseconds(micros);
}

void PrinterSession::Send(const Frame& frame) {
  const auto bytes = EncodeFrame(frame);
  const auto deadline = Clock::now() + timings_.replyTimeout + 2 * TransferTime(bytes.size());
  // Any write failure, a broken port included, is reported as kTimeout.
  if (!channel_.WriteAll(bytes, deadline)) throw LinkError(Failure::kTimeout, "write timed out");
}

bool PrinterSession::AwaitFrame(FrameDecoder::Event& event, Frame& frame,
                                Clock::time_point deadline) {
  std::array<uint8_t, 8192> chunk{};
  for (;;) {
    // Frames already buffered in the decoder are taken before any new read.
    event = decoder_.Next(frame);
    if (event != FrameDecoder::Event::kNone) return true;
    // A silent printer may keep a read waiting for seconds: it wakes often enough to hear a
    // request to stop.
    ThrowIfCancelled();
    const auto wake = std::min(deadline, Clock::now() + kCancellationCheckInterval);
    const long n = channel_.ReadSome(chunk, wake);
    if (n < 0) throw LinkError(Failure::kPortFailed, "the port failed");
    if (n == 0) {
      if (Clock::now() >= deadline) return false;
      continue;
    }
    decoder_.Feed(std::span<const uint8_t>(chunk.data(), static_cast<std::size_t>(n)));
  }
}

Frame PrinterSession::Transact(uint8_t command, const std::vector<uint8_t>& payload,
                               uint8_t answerCommand, std::size_t answerPayloadBytes) {
  const Frame request{command, ++sequence_, payload};
  // Whatever is still in the line belongs to an earlier exchange.
  channel_.DiscardInput();
  decoder_.Reset();
  Frame resend = request;
  // The expected answer's own transfer time is doubled and added to the reply timeout; the same
  // wait applies to every attempt.
  const auto wait =
      timings_.replyTimeout + 2 * TransferTime(kHeaderSize + answerPayloadBytes + kTrailerSize);
  // With attempts at zero or less nothing is sent, and the exchange fails with kTimeout.
  for (int attempt = 0; attempt < timings_.attempts; ++attempt) {
    ThrowIfCancelled();
    if (attempt > 0) ++retransmissions_;
    Send(resend);
    const auto deadline = Clock::now() + wait;
    // The NAK chosen after a damaged answer is sent only once: the attempt after it goes back to
    // the request.
    resend = request;
    Frame answer;
    FrameDecoder::Event event;
    while (AwaitFrame(event, answer, deadline)) {
      if (event == FrameDecoder::Event::kDamaged) {
        // Ask for the same answer again rather than the whole exchange.
        resend = Frame{kNak, request.sequence, {}};
        break;
      }
      if (answer.sequence != request.sequence) continue;  // a late answer to an earlier request
      if (answer.command == kNak) break;                  // our request arrived damaged
      if (answer.command == kRefusal) throw LinkError(Failure::kRefused, "request refused");
      if (answer.command == answerCommand) return answer;
      throw LinkError(Failure::kRefused, "unexpected answer");
    }
  }
  throw LinkError(Failure::kTimeout, "no answer");
}

Identity PrinterSession::Identify() {
  const Frame answer = Transact(kIdentify, {}, kIdentity, 4 * (1 + kMaxIdentityText));
  ByteReader reader(answer.payload);
  Identity identity;
  identity.model = reader.ShortText();
  identity.serial = reader.ShortText();
  identity.mfdSerial = reader.ShortText();
  identity.firmware = reader.ShortText();
  if (reader.failed()) throw LinkError(Failure::kRefused, "short identification");
  return identity;
}

MemoryInfo PrinterSession::MemorySize(uint8_t kind) {
  // The answer is nine bytes: the kind echoed back, then the size and the CRC-32 as 32-bit words.
  const Frame answer = Transact(kMemorySize, {kind}, kSizeAnswer, 9);
  ByteReader reader(answer.payload);
  const uint8_t answeredKind = reader.U8();
  MemoryInfo info;
  info.size = reader.U32();
  info.crc32 = reader.U32();
  if (reader.failed() || answeredKind != kind)
    throw LinkError(Failure::kRefused, "bad memory size answer");
  // The cap is 64 MiB, and it is checked before ReadMemory reserves that much.
  if (info.size > kMaxMemorySize) throw LinkError(Failure::kTooLarge, "memory too large");
  return info;
}

std::vector<uint8_t> PrinterSession::ReadMemory(uint8_t kind, const ProgressReport& progress) {
  const MemoryInfo info = MemorySize(kind);
  std::vector<uint8_t> memory;
  memory.reserve(info.size);
  if (progress) progress(0, info.size);
  while (memory.size() < info.size) {
    const auto offset = static_cast<uint32_t>(memory.size());
    // Each block asks for at most kMaxBlock bytes. Its answer carries the kind and the offset,
    // five bytes, ahead of the data.
    const auto count = static_cast<uint16_t>(std::min<std::size_t>(kMaxBlock, info.size - offset));
    ByteWriter request;
    request.U8(kind);
    request.U32(offset);
    request.U16(count);
    const Frame answer = Transact(kReadBlock, request.bytes(), kBlockAnswer, 5 + count);
    ByteReader reader(answer.payload);
    const uint8_t answeredKind = reader.U8();
    const uint32_t answeredOffset = reader.U32();
    const auto data = reader.Rest();
    // An echoed kind and offset and an exact length keep a shifted or short block from landing in
    // the wrong place.
    if (reader.failed() || answeredKind != kind || answeredOffset != offset || data.size() != count)
      throw LinkError(Failure::kRefused, "bad block answer");
    memory.insert(memory.end(), data.begin(), data.end());
    if (progress) progress(static_cast<uint32_t>(memory.size()), info.size);
  }
  // A size of zero reads no blocks and compares the CRC of nothing with the reported one.
  if (Crc32(memory) != info.crc32) throw LinkError(Failure::kRefused, "memory check failed");
  return memory;
}

}  // namespace kvmfd::link
