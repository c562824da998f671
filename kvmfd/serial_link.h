#pragma once

// The printer's serial link, behind the library's three link operations.

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_result.h"
#include "kvmfd/serial_session.h"
#include "kvmfd/serial_settings.h"

namespace kvmfd {

// Nonzero when a printer answered; `port` and `speed` then hold where and how fast.
int16_t DetectPrinter(int16_t* port, int32_t* speed);
// Nonzero when `record` (of `size` bytes, DeviceInfo layout) holds the printer's identification.
uint8_t ConnectPrinter(uint8_t* record, int32_t size);
// kind 2 MF, 1 MFD. 0 when the memory was captured into a dump file whose path is in `buffer`.
int16_t CapturePrinterMemory(int32_t kind, char* buffer, int32_t size);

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

  bool Detect(int16_t* port, int32_t* speed);
  bool Connect(uint8_t* record, int32_t size);
  vizod::DeviceResult Capture(int32_t kind, char* buffer, int32_t size);

 private:
  bool EnsureDetected();
  SessionTimings CaptureTimings() const;

  LinkSettings settings_;
  std::optional<DetectedPort> detected_;
};

// The name a captured dump gets: the printer's serial reduced to characters that are safe in a
// file name, and the memory's extension.
std::string CaptureFileName(const std::string& serial, int32_t kind);

// Writes the file whole or not at all (a temporary file beside it, then a rename).
bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace link
}  // namespace kvmfd
