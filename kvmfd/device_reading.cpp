/*
 * Turns a verified dump into the caller's fixed-size device information record. ReadDumpIntoRecord
 * checks the buffer, zeroes it, reads the dump, fills a DeviceInfo from whichever memory the dump
 * holds, and copies its bytes out. An MF dump supplies the serial, each user's IM, model, current
 * user, firmware and MFD serial. An MFD dump supplies only the serial, model and MFD serial.
 */
#include "kvmfd/device_reading.h"

#include <cstring>

#include "device/device_info.h"
#include "kvmfd/device_failure.h"

namespace kvmfd {

namespace {

void FillFromMf(vizod::DeviceInfo& info, const MfDump& mf) {
  using vizod::DeviceInfo;
  info.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, mf.id.serial);
  for (const auto& user : mf.users) {
    // User number n writes its IM at kImOffset plus n times kImStride. Number 0, or one above
    // kHighestRecordedUser, is skipped.
    if (user.number < 1 || user.number > kHighestRecordedUser) continue;
    info.SetText(DeviceInfo::kImOffset + DeviceInfo::kImStride * user.number, DeviceInfo::kImWidth,
                 user.im);
  }
  info.SetText(DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, mf.id.model);
  info.SetCurrentUser(static_cast<int16_t>(mf.currentUser));
  info.SetText(DeviceInfo::kFirmwareOffset, DeviceInfo::kFirmwareWidth, mf.id.firmware);
  info.SetText(DeviceInfo::kMfdSerialOffset, DeviceInfo::kMfdSerialWidth, mf.id.mfdSerial);
}

void FillFromMfd(vizod::DeviceInfo& info, const MfdDump& mfd) {
  using vizod::DeviceInfo;
  info.SetText(DeviceInfo::kSerialOffset, DeviceInfo::kSerialWidth, mfd.serial);
  info.SetText(DeviceInfo::kModelOffset, DeviceInfo::kModelWidth, mfd.model);
  info.SetText(DeviceInfo::kMfdSerialOffset, DeviceInfo::kMfdSerialWidth, mfd.mfdSerial);
}

}  // namespace

MemoryKind ReadDumpIntoRecord(const char* path, uint8_t* record, int32_t size,
                              std::span<const TrustedKey> trusted) {
  if (record == nullptr) throw DeviceFailure(DeviceResult::kInvalidArgument);
  if (size < vizod::DeviceInfo::kSize) throw DeviceFailure(DeviceResult::kBufferTooSmall);
  // Zeroed before the path check, so a missing path, or any failed read, still leaves an all-zero
  // record.
  std::memset(record, 0, static_cast<std::size_t>(vizod::DeviceInfo::kSize));
  if (path == nullptr) throw DeviceFailure(DeviceResult::kInvalidArgument);

  const Dump dump = ReadDumpFile(path, trusted);
  vizod::DeviceInfo info;
  if (dump.mf)
    FillFromMf(info, *dump.mf);
  else
    FillFromMfd(info, *dump.mfd);
  // Copied out only after all filling has succeeded.
  std::memcpy(record, info.data(), static_cast<std::size_t>(vizod::DeviceInfo::kSize));
  return dump.kind;
}

}  // namespace kvmfd
