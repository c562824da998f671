#pragma once

// The host's side of the printer's serial link: one request, one answer, a bounded number of
// attempts, each one waiting no longer than the answer can take at the link's speed.

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/device_result.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/serial_frame.h"
#include "kvmfd/serial_port.h"

namespace kvmfd::link {

struct Identity {
  std::string model, serial, mfdSerial, firmware;
};

struct MemoryInfo {
  uint32_t size = 0;
  uint32_t crc32 = 0;
};

enum class Failure {
  kTimeout,     // no good answer within the attempts (silence, a slow link, damage every time)
  kPortFailed,  // the port went away
  kRefused,     // the printer refused the request or answered nonsense
  kTooLarge,    // the printer claims more memory than the library will hold
};

// The device result of each failure: kOffline when the port went away, kOutOfMemory for a memory
// too large, kTimeout otherwise.
vizod::DeviceResult ResultOf(Failure failure);

class LinkError : public DeviceFailure {
 public:
  LinkError(Failure failure, const std::string& what)
      : DeviceFailure(ResultOf(failure), what), failure_(failure) {}
  Failure failure() const { return failure_; }

 private:
  Failure failure_;
};

struct SessionTimings {
  std::chrono::milliseconds replyTimeout{1000};  // on top of the answer's own transfer time
  int attempts = 4;                              // sends of one request, retransmissions included
};

inline constexpr uint32_t kMaxMemorySize = 64u << 20;

// The longest a wait for the printer goes without looking for a request to stop
// (kvmfd/cancellation.h); the session then throws DeviceFailure kInterrupted.
inline constexpr std::chrono::milliseconds kCancellationCheckInterval{200};

class PrinterSession {
 public:
  PrinterSession(ByteChannel& channel, int32_t speed, SessionTimings timings)
      : channel_(channel), speed_(speed), timings_(timings) {}

  Identity Identify();
  MemoryInfo MemorySize(uint8_t kind);
  // Bytes of the memory received so far, and its size.
  using ProgressReport = std::function<void(uint32_t done, uint32_t total)>;
  // The whole memory, checked block by block and then as a whole; `progress` hears of the size
  // first and then of each block received.
  std::vector<uint8_t> ReadMemory(uint8_t kind, const ProgressReport& progress = {});

  int retransmissions() const { return retransmissions_; }

 private:
  Frame Transact(uint8_t command, const std::vector<uint8_t>& payload, uint8_t answerCommand,
                 std::size_t answerPayloadBytes);
  bool AwaitFrame(FrameDecoder::Event& event, Frame& frame, Clock::time_point deadline);
  Clock::duration TransferTime(std::size_t bytes) const;
  void Send(const Frame& frame);

  ByteChannel& channel_;
  int32_t speed_;
  SessionTimings timings_;
  FrameDecoder decoder_;
  uint8_t sequence_ = 0;
  int retransmissions_ = 0;
};

}  // namespace kvmfd::link
