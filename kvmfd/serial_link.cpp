#include "kvmfd/serial_link.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "convert/errors.h"
#include "device/device_info.h"
#include "kvmfd/capture_folder.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/library_settings.h"

namespace kvmfd {
namespace link {

namespace {

// Writes `text` into the record's field, never past the record's `size` bytes.
void WriteField(uint8_t* record, int32_t size, std::size_t offset, std::size_t width,
                const std::string& text) {
  for (std::size_t i = 0; i < width && offset + i < static_cast<std::size_t>(size); ++i)
    record[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

int16_t ResultOf(Failure failure) {
  switch (failure) {
    case Failure::kPortFailed:
      return kOffline;
    case Failure::kTooLarge:
      return kOutOfMemory;
    case Failure::kTimeout:
    case Failure::kRefused:
      break;
  }
  return kTimeout;
}

}  // namespace

std::string CaptureFileName(const std::string& serial, int32_t kind) {
  std::string name;
  for (char c : serial) {
    const bool safe = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                      c == '-' || c == '_';
    if (safe) name.push_back(c);
  }
  if (name.empty()) name = "ECF";
  return name + (kind == kMemoryMf ? ".MF" : ".MFD");
}

bool WriteFileWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  try {
    WriteFileAtomically(path, bytes);
    return true;
  } catch (const vizod::FileError&) {
    return false;  // the caller reports a write failure
  }
}

bool SerialLink::Detect(int16_t* port, int32_t* speed) {
  detected_.reset();
  const SessionTimings timings{settings_.detectTimeout, 1};
  for (const auto& path : settings_.ports) {
    for (int32_t candidate : settings_.speeds) {
      auto serial = SerialPort::Open(path, candidate);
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

bool SerialLink::EnsureDetected() {
  return detected_ || Detect(nullptr, nullptr);
}

SessionTimings SerialLink::CaptureTimings() const {
  return SessionTimings{settings_.replyTimeout, settings_.attempts};
}

bool SerialLink::Connect(uint8_t* record, int32_t size) {
  if (record == nullptr || size <= 0 || !EnsureDetected()) return false;
  auto serial = SerialPort::Open(detected_->path, detected_->speed);
  if (!serial) return false;
  Identity identity;
  try {
    PrinterSession session(*serial, detected_->speed, CaptureTimings());
    identity = session.Identify();
  } catch (const LinkError&) {
    return false;
  }
  using vizod::DeviceInfo;
  WriteField(record, size, DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, identity.model);
  WriteField(record, size, DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, identity.serial);
  WriteField(record, size, DeviceInfo::kFirmwareOffset, DeviceInfo::kFirmwareWidth,
             identity.firmware);
  WriteField(record, size, DeviceInfo::kMfdSerialOffset, DeviceInfo::kMfdSerialWidth,
             identity.mfdSerial);
  return true;
}

int16_t SerialLink::Capture(int32_t kind, char* buffer, int32_t size) {
  if (kind != kMemoryMf && kind != kMemoryMfd) return kBadArgument;
  if (buffer == nullptr || size <= 0) return kBufferTooSmall;
  if (!EnsureDetected()) return kOffline;
  auto serial = SerialPort::Open(detected_->path, detected_->speed);
  if (!serial) return kOffline;
  PrinterSession session(*serial, detected_->speed, CaptureTimings());
  Identity identity;
  try {
    identity = session.Identify();
  } catch (const LinkError&) {
    return kOffline;  // it answered the detection but is gone now
  }
  const bool isDefaultFolder = settings_.captureFolder == DefaultCaptureFolder();
  const std::string path =
      (std::filesystem::path(settings_.captureFolder) / CaptureFileName(identity.serial, kind))
          .string();
  // Refuse before reading, so that no dump is written whose path the caller cannot receive.
  if (path.size() + 1 > static_cast<std::size_t>(size)) return kBufferTooSmall;
  if (!PrepareCaptureFolder(settings_.captureFolder, isDefaultFolder)) return kWriteFailure;
  std::vector<uint8_t> memory;
  try {
    memory = session.ReadMemory(static_cast<uint8_t>(kind));
  } catch (const LinkError& error) {
    return ResultOf(error.failure());
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  if (!WriteFileWhole(path, memory)) return kWriteFailure;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return kCaptured;
}

}  // namespace link

namespace {

// The library's one link; its settings are read afresh at every call, the detected port kept.
std::mutex& LinkMutex() {
  static std::mutex mutex;
  return mutex;
}

link::SerialLink& TheLink() {
  static link::SerialLink instance(link::LoadLinkSettings(LibraryFolder()));
  instance.Reconfigure(link::LoadLinkSettings(LibraryFolder()));
  return instance;
}

}  // namespace

// Nothing may leave the library as an exception: a failure inside is a result like any other.
int16_t DetectPrinter(int16_t* port, int32_t* speed) {
  try {
    std::lock_guard lock(LinkMutex());
    return TheLink().Detect(port, speed) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

uint8_t ConnectPrinter(uint8_t* record, int32_t size) {
  try {
    std::lock_guard lock(LinkMutex());
    return TheLink().Connect(record, size) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int16_t CapturePrinterMemory(int32_t kind, char* buffer, int32_t size) {
  try {
    std::lock_guard lock(LinkMutex());
    return TheLink().Capture(kind, buffer, size);
  } catch (const std::bad_alloc&) {
    return link::kOutOfMemory;
  } catch (...) {
    return link::kOffline;
  }
}

}  // namespace kvmfd
