#include "kvmfd/serial_link.h"
#include "base/date_text.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "base/errors.h"
#include "base/folders.h"
#include "base/library_home.h"
#include "base/system_text.h"
#include "base/whole_file.h"
#include "device/device_info.h"
#include "kvmfd/cancellation.h"
#include "kvmfd/capture_folder.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/library_settings.h"

namespace kvmfd {

using vizod::DeviceResult;

namespace link {

namespace {

// Writes `text` into the record's field, never past the record's `size` bytes.
void WriteField(uint8_t* record, int32_t size, std::size_t offset, std::size_t width,
                const std::string& text) {
  for (std::size_t i = 0; i < width && offset + i < static_cast<std::size_t>(size); ++i)
    record[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// A printer that answered the detection but no longer answers is offline.
Identity IdentifyOrOffline(PrinterSession& session) {
  try {
    return session.Identify();
  } catch (const LinkError& error) {
    throw DeviceFailure(DeviceResult::kOffline, error.what());
  }
}

// The capture under way, for a caller on another thread: the size is zero while none is.
std::atomic<uint64_t> g_captureProgress{0};

void PublishProgress(uint32_t done, uint32_t total) {
  g_captureProgress.store((uint64_t{total} << 32) | done);
}

// Clears the published progress when the capture ends, however it ends.
struct ProgressPublication {
  ProgressPublication() = default;
  ProgressPublication(const ProgressPublication&) = delete;
  ProgressPublication& operator=(const ProgressPublication&) = delete;
  ~ProgressPublication() { PublishProgress(0, 0); }
};

// The captured memory's file, whole or not at all.
void WriteCapture(const std::string& path, const std::vector<uint8_t>& memory) {
  try {
    vizod::WriteWholeFile(path, memory);
  } catch (const vizod::FileError& error) {
    throw DeviceFailure(DeviceResult::kWriteFailed, error.what(), error.reason());
  }
}

}  // namespace

std::string CaptureFileName(const std::string& serial, int32_t kind, const std::string& stamp) {
  std::string name;
  for (char c : serial) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-' || c == '_';
    if (safe) name.push_back(c);
  }
  if (name.empty()) name = "ECF";
  return name + stamp + (kind == kMemoryMf ? ".MF" : ".MFD");
}

namespace {

// "_20261218-010502": the local date and time a capture was made, for its file's name.
std::string CaptureStamp() {
  return vizod::LocalTimeText(std::time(nullptr), "_%Y%m%d-%H%M%S");
}

bool Exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string SerialLink::FreshCapturePath(const std::string& folder, const std::string& serial,
                                         int32_t kind) {
  const std::filesystem::path where = vizod::PathFromUtf8(folder);
  std::string stamp;
  const bool pairsWithLastMf =
      kind == kMemoryMfd && lastMf_ && lastMf_->folder == folder && lastMf_->serial == serial;
  if (pairsWithLastMf && !Exists(where / CaptureFileName(serial, kind, lastMf_->stamp))) {
    stamp = lastMf_->stamp;
  } else if (Exists(where / CaptureFileName(serial, kind))) {
    const std::string now = CaptureStamp();
    stamp = now;
    for (int n = 2; Exists(where / CaptureFileName(serial, kind, stamp)); ++n)
      stamp = now + "-" + std::to_string(n);
  }
  if (kind == kMemoryMf)
    lastMf_ = CapturedName{folder, serial, stamp};
  else
    lastMf_.reset();
  return vizod::Utf8FromPath(where / CaptureFileName(serial, kind, stamp));
}

bool SerialLink::Detect(int16_t* port, int32_t* speed) {
  detected_.reset();
  refusal_.clear();
  const SessionTimings timings{settings_.detectTimeout, 1};
  for (const auto& path : settings_.ports) {
    for (int32_t candidate : settings_.speeds) {
      std::string refusal;
      auto serial = SerialPort::Open(path, candidate, &refusal);
      if (!refusal.empty() && refusal_.empty()) refusal_ = refusal;
      if (!serial) continue;
      try {
        PrinterSession session(*serial, candidate, timings);
        session.Identify();
      } catch (const LinkError& error) {
        if (error.failure() == Failure::kPortFailed) break;  // no use trying other speeds
        continue;
      }
      detected_ = DetectedPort{path, candidate};
      if (port) *port = PortNumber(path);
      if (speed) *speed = candidate;
      return true;
    }
  }
  return false;
}

SerialPort SerialLink::OpenDetectedPort() {
  // A port this user may not open is the likelier reason than a printer that is off.
  if (!detected_ && !Detect(nullptr, nullptr))
    throw DeviceFailure(DeviceResult::kOffline, "no printer", refusal_);
  auto serial = SerialPort::Open(detected_->path, detected_->speed);
  if (!serial) throw DeviceFailure(DeviceResult::kOffline, "cannot open " + detected_->path);
  return std::move(*serial);
}

SessionTimings SerialLink::CaptureTimings() const {
  return SessionTimings{settings_.replyTimeout, settings_.attempts};
}

void SerialLink::Connect(uint8_t* record, int32_t size) {
  if (record == nullptr || size <= 0) throw DeviceFailure(DeviceResult::kInvalidArgument);
  SerialPort serial = OpenDetectedPort();
  PrinterSession session(serial, detected_->speed, CaptureTimings());
  const Identity identity = IdentifyOrOffline(session);
  using vizod::DeviceInfo;
  WriteField(record, size, DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, identity.model);
  WriteField(record, size, DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, identity.serial);
  WriteField(record, size, DeviceInfo::kFirmwareOffset, DeviceInfo::kFirmwareWidth,
             identity.firmware);
  WriteField(record, size, DeviceInfo::kMfdSerialOffset, DeviceInfo::kMfdSerialWidth,
             identity.mfdSerial);
}

void SerialLink::Capture(int32_t kind, char* buffer, int32_t size) {
  if (kind != kMemoryMf && kind != kMemoryMfd) throw DeviceFailure(DeviceResult::kInvalidArgument);
  if (buffer == nullptr || size <= 0) throw DeviceFailure(DeviceResult::kBufferTooSmall);
  SerialPort serial = OpenDetectedPort();
  PrinterSession session(serial, detected_->speed, CaptureTimings());
  const Identity identity = IdentifyOrOffline(session);
  const bool isDefaultFolder = settings_.captureFolder == DefaultCaptureFolder();
  const std::string folder = PrepareCaptureFolder(settings_.captureFolder, isDefaultFolder);
  const std::string path = FreshCapturePath(folder, identity.serial, kind);
  // The caller's 8-bit interface names the file in the system's code page.
  const std::string given = vizod::PathForDeviceLibrary(path);
  // Refuse before reading, so that no dump is written whose path the caller cannot receive.
  if (given.size() + 1 > static_cast<std::size_t>(size))
    throw DeviceFailure(DeviceResult::kBufferTooSmall);
  const ProgressPublication publication;
  const std::vector<uint8_t> memory =
      session.ReadMemory(static_cast<uint8_t>(kind), PublishProgress);
  // The dump is written whole at the end, so a capture stopped before it leaves no file.
  ThrowIfCancelled();
  WriteCapture(path, memory);
  std::memcpy(buffer, given.c_str(), given.size() + 1);
}

}  // namespace link

namespace {

// The library's one link; its settings are read afresh at every call, the detected port kept.
std::mutex& LinkMutex() {
  static std::mutex mutex;
  return mutex;
}

link::SerialLink& TheLink() {
  static link::SerialLink instance{link::LinkSettings{}};
  instance.Reconfigure(
      link::LoadLinkSettings(vizod::DeviceSettingsFolder(vizod::ThisModuleFolder())));
  return instance;
}

}  // namespace

bool DetectPrinter(int16_t* port, int32_t* speed) {
  std::lock_guard lock(LinkMutex());
  return TheLink().Detect(port, speed);
}

void ConnectPrinter(uint8_t* record, int32_t size) {
  std::lock_guard lock(LinkMutex());
  TheLink().Connect(record, size);
}

void CapturePrinterMemory(int32_t kind, char* buffer, int32_t size) {
  std::lock_guard lock(LinkMutex());
  TheLink().Capture(kind, buffer, size);
}

std::string DetectedPortPath() {
  std::lock_guard lock(LinkMutex());
  const auto& detected = TheLink().detected();
  return detected ? detected->path : std::string();
}

std::optional<CaptureProgress> CaptureProgressNow() {
  const uint64_t published = link::g_captureProgress.load();
  const auto total = static_cast<uint32_t>(published >> 32);
  if (total == 0) return std::nullopt;
  return CaptureProgress{static_cast<uint32_t>(published), total};
}

}  // namespace kvmfd
