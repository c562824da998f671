#pragma once

#include <cstdint>
#include <optional>

namespace vizod {

// The device library's result codes: what its capture, dump-read and COTEPE operations answer,
// as the numbers that cross its C boundary. The program shows each with its text
// (run/device_result_message.h).
enum class DeviceResult : std::int16_t {
  kRunningInBackground = -2,
  kInterrupted = -1,
  kOk = 0,
  kLogOpenFailed = 1,
  kInvalidDate = 2,
  kInvalidRange = 3,
  kQueueFull = 4,
  kNoFileFound = 5,
  kNoFileSelected = 6,
  kSourceNotFound = 7,
  kOutOfMemory = 8,
  kTemporaryFileFailed = 9,
  kCannotOpenOutput = 10,
  kInvalidSource = 11,
  kInstanceFailed = 12,
  kMonthNotClosed = 13,
  kBufferTooSmall = 14,
  kWriteFailed = 15,
  kTimeout = 16,
  kOffline = 17,
  kCoverOpen = 18,
  kOutOfPaper = 19,
  kChangeRoll = 20,
  kSyntaxError = 21,
  kInvalidCommand = 22,
  kCommandFailed = 23,
  kIncompatibleModel = 24,
  kNoMovement = 25,
  kCannotGenerate = 26,
  kUnsigned = 27,
  kBadSignature = 28,
  kDifferentPrinters = 29,
  kInvalidArgument = 30,
};

constexpr std::int16_t Code(DeviceResult result) {
  return static_cast<std::int16_t>(result);
}

// The result a code stands for; nothing for a code outside the library's numbering.
constexpr std::optional<DeviceResult> DeviceResultOf(int code) {
  if (code < Code(DeviceResult::kRunningInBackground) ||
      code > Code(DeviceResult::kInvalidArgument))
    return std::nullopt;
  return static_cast<DeviceResult>(code);
}

// The two fiscal memories, as the capture operation's kind argument and the dump read's success
// answer number them.
enum class MemoryKind : std::int16_t { kMfd = 1, kMf = 2 };

constexpr std::int16_t Code(MemoryKind kind) {
  return static_cast<std::int16_t>(kind);
}

}  // namespace vizod
