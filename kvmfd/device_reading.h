#pragma once

// Reading a dump into the caller's device information record.

#include <cstdint>
#include <span>

#include "kvmfd/dump_format.h"

namespace kvmfd {

// The highest user number whose IM field lies in the record without overlapping the firmware
// and MFD serial fields; users above it are not stored.
inline constexpr uint16_t kHighestRecordedUser = 12;

// The library's dump read as a device result: 2 an MF dump, 1 an MFD dump; 7, 11, 27 or 28 for a
// dump that cannot be used; 14 when `size` is smaller than the record (nothing is written);
// 30 for a missing path or record. On any call with a usable record, the record's
// `DeviceInfo::kSize` bytes are zeroed first, and filled only from a good dump.
int16_t ReadDumpIntoRecord(const char* path, uint8_t* record, int32_t size,
                           std::span<const PublicKey> trusted);

}  // namespace kvmfd
