#pragma once

// The printer's serial link, behind the library's three link operations.

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_result.h"
#include "kvmfd/serial_session.h"
#include "kvmfd/serial_settings.h"

namespace kvmfd {

// The library's one link, its settings read afresh from the library's folder at every call. The
// failures of the three operations throw DeviceFailure (kvmfd/device_failure.h).

// Whether a printer answered; `port` and `speed` then hold where and how fast.
bool DetectPrinter(int16_t* port, int32_t* speed);
// Fills `record` (of `size` bytes, DeviceInfo layout) with the printer's identification.
void ConnectPrinter(uint8_t* record, int32_t size);
// kind 2 MF, 1 MFD: captures the memory into a dump file whose path is then in `buffer`.
void CapturePrinterMemory(int32_t kind, char* buffer, int32_t size);
// The path of the port that the last detection found; empty when none was.
std::string DetectedPortPath();

struct CaptureProgress {
  uint32_t done = 0;
  uint32_t total = 0;
};
// How far the capture under way has got; nothing while no capture is receiving a memory. Never
// waits for the capture: it may be asked from any thread at any time.
std::optional<CaptureProgress> CaptureProgressNow();

namespace link {

struct DetectedPort {
  std::string path;
  int32_t speed = 0;
};

// The link with its settings and the port that the last detection found.
class SerialLink {
 public:
  explicit SerialLink(LinkSettings settings) : settings_(std::move(settings)) {}

  void Reconfigure(LinkSettings settings) { settings_ = std::move(settings); }
  const std::optional<DetectedPort>& detected() const { return detected_; }

  // Whether a printer answered at one of the ports and speeds; the first that did is kept.
  bool Detect(int16_t* port, int32_t* speed);
  // kOffline when no printer answers; kInvalidArgument for no record.
  void Connect(uint8_t* record, int32_t size);
  // kInvalidArgument for an unknown kind; kBufferTooSmall when the path does not fit `buffer`;
  // kOffline when no printer answers; kTimeout when it stops answering, kOutOfMemory when it
  // claims more memory than the library holds; kWriteFailed when the dump cannot be written;
  // kInterrupted when a stop was asked for (kvmfd/cancellation.h), and then no dump is written.
  void Capture(int32_t kind, char* buffer, int32_t size);

 private:
  // The port of the detected printer, detecting one first when there is none; kOffline.
  SerialPort OpenDetectedPort();
  SessionTimings CaptureTimings() const;
  // A capture never replaces an earlier dump, so that an earlier pair stays whole whatever
  // becomes of this capture (a stop, a failure, a printer unplugged before its MFD is read):
  // the first dump of a printer in a folder takes the plain name, a later one the date and time
  // of its capture after the serial, and an MFD captured after an MF takes that MF's name, so
  // that the pair reads as one.
  std::string FreshCapturePath(const std::string& folder, const std::string& serial, int32_t kind);

  struct CapturedName {
    std::string folder, serial, stamp;
  };

  LinkSettings settings_;
  std::optional<DetectedPort> detected_;
  // The MF captured last, until an MFD follows it.
  std::optional<CapturedName> lastMf_;
  // Why the last detection could not open a port that is there: the first such reason.
  std::string refusal_;
};

// The name a captured dump gets: the printer's serial reduced to characters that are safe in a
// file name, and the memory's extension.
std::string CaptureFileName(const std::string& serial, int32_t kind, const std::string& stamp = "");

}  // namespace link
}  // namespace kvmfd
