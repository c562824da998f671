#include "printer_emulator.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "kvmfd/byte_codec.h"
#include "kvmfd/serial_port.h"
#include "kvmfd/termios_speed.h"

namespace kvmfd::emulator {

using namespace kvmfd::link;

PrinterEmulator::PrinterEmulator(int master, Options options)
    : master_(master), options_(std::move(options)) {}

int32_t PrinterEmulator::LineBaud() const {
  return options_.faults.slow ? kSlowLineBaud : options_.baud;
}

bool PrinterEmulator::PortSpeedMatches() const {
  if (!options_.faults.answerSpeed) return true;
  // On a pseudo-terminal the master reads the settings that the slave's user made.
  termios tio{};
  if (tcgetattr(master_, &tio) != 0) return false;
  const auto wanted = TermiosSpeed(*options_.faults.answerSpeed);
  return wanted && cfgetospeed(&tio) == static_cast<speed_t>(*wanted);
}

const std::vector<uint8_t>* PrinterEmulator::Memory(uint8_t kind) const {
  if (kind == kMemoryMf) return &options_.mf;
  if (kind == kMemoryMfd) return &options_.mfd;
  return nullptr;
}

void PrinterEmulator::Serve() {
  std::vector<uint8_t> chunk(8192);
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const ssize_t n = read(master_, chunk.data(), chunk.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    HandleInput(chunk.data(), static_cast<std::size_t>(n));
  }
}

void PrinterEmulator::HandleInput(const uint8_t* bytes, std::size_t count) {
  if (options_.faults.noAnswer) return;
  if (!PortSpeedMatches()) {
    // A receiver at the wrong rate decodes no frame; what it sends back reaches the other end
    // as noise bytes, never a frame start.
    WriteLine(std::vector<uint8_t>(count, 0xFF));
    return;
  }
  decoder_.Feed(std::span<const uint8_t>(bytes, count));
  Frame request;
  for (;;) {
    const auto event = decoder_.Next(request);
    if (event == FrameDecoder::Event::kNone) return;
    if (event == FrameDecoder::Event::kDamaged) {
      Transmit(EncodeFrame(Frame{kNak, 0, {}}), false);
      continue;
    }
    if (options_.paced) {
      // The request took its time on the wire before it was whole.
      const auto wire = std::chrono::microseconds(
          static_cast<int64_t>(EncodeFrame(request).size()) * 10 * 1'000'000 / LineBaud());
      std::this_thread::sleep_for(wire);
    }
    Answer(request);
  }
}

void PrinterEmulator::Answer(const Frame& request) {
  if (options_.faults.silenceAfter && blocksAnswered_ >= *options_.faults.silenceAfter) return;
  if (request.command == kNak) {
    if (!lastAnswer_.empty()) Transmit(lastAnswer_, lastWasBlock_ && options_.faults.damageAlways);
    return;
  }
  const auto answer = AnswerTo(request);
  if (!answer) return;
  lastAnswer_ = EncodeFrame(*answer);
  lastWasBlock_ = answer->command == kBlockAnswer;
  bool damage = false;
  if (lastWasBlock_) {
    ++blocksAnswered_;
    damage = options_.faults.damageAlways || (options_.faults.damageOnce && !damagedOnce_);
    damagedOnce_ = damagedOnce_ || damage;
  }
  Transmit(lastAnswer_, damage);
}

std::optional<Frame> PrinterEmulator::AnswerTo(const Frame& request) {
  Frame answer{kRefusal, request.sequence, {}};
  ByteReader reader(request.payload);
  switch (request.command) {
    case kIdentify: {
      answer.command = kIdentity;
      ByteWriter payload;
      for (const auto* text : {&options_.identity.model, &options_.identity.serial,
                               &options_.identity.mfdSerial, &options_.identity.firmware})
        payload.ShortText(text->substr(0, kMaxIdentityText));
      answer.payload = std::move(payload.bytes());
      return answer;
    }
    case kMemorySize: {
      const uint8_t kind = reader.U8();
      const auto* memory = Memory(kind);
      if (reader.failed() || memory == nullptr) return answer;
      answer.command = kSizeAnswer;
      ByteWriter payload;
      payload.U8(kind);
      payload.U32(static_cast<uint32_t>(memory->size()));
      payload.U32(Crc32(*memory));
      answer.payload = std::move(payload.bytes());
      return answer;
    }
    case kReadBlock:
      return BlockAnswer(request);
    default:
      return answer;
  }
}

Frame PrinterEmulator::BlockAnswer(const Frame& request) {
  Frame answer{kRefusal, request.sequence, {}};
  ByteReader reader(request.payload);
  const uint8_t kind = reader.U8();
  const uint32_t offset = reader.U32();
  const uint16_t count = reader.U16();
  const auto* memory = Memory(kind);
  if (reader.failed() || memory == nullptr || count > kMaxBlock || offset > memory->size() ||
      count > memory->size() - offset)
    return answer;
  answer.command = kBlockAnswer;
  ByteWriter payload;
  payload.U8(kind);
  payload.U32(offset);
  payload.Bytes(std::span(*memory).subspan(offset, count));
  answer.payload = std::move(payload.bytes());
  return answer;
}

void PrinterEmulator::Transmit(std::vector<uint8_t> bytes, bool damage) {
  // One flipped bit in the middle of the payload: a line hit the CRC must catch.
  if (damage && bytes.size() > kHeaderSize + kTrailerSize) bytes[bytes.size() / 2] ^= 0x10;
  WriteLine(bytes);
}

void PrinterEmulator::WriteLine(const std::vector<uint8_t>& bytes) {
  // Paced: a byte leaves every ten bit times, as on a UART. Small slices keep the arrival of
  // a long answer gradual, as the other end would see it.
  const std::size_t slice = options_.paced ? 16 : bytes.size();
  const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / LineBaud());
  auto next = std::chrono::steady_clock::now();
  for (std::size_t done = 0; done < bytes.size();) {
    const std::size_t n = std::min(slice, bytes.size() - done);
    const ssize_t written = write(master_, bytes.data() + done, n);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      // Nobody is reading: a real line loses what nobody listens to. Wait a little, then drop.
      pollfd p{master_, POLLOUT, 0};
      if (poll(&p, 1, 1000) <= 0) return;
      continue;
    }
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
    if (options_.paced) {
      next += byteTime * written;
      std::this_thread::sleep_until(next);
    }
  }
}

}  // namespace kvmfd::emulator
