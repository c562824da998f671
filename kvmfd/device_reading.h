#pragma once

// Reading a dump into the caller's device information record.

#include <cstdint>
#include <span>

#include "kvmfd/dump_format.h"

namespace kvmfd {

// The highest user number whose IM field lies in the record without overlapping the firmware
// and MFD serial fields; users above it are not stored.
inline constexpr uint16_t kHighestRecordedUser = 12;

// The library's dump read: the kind of a good dump, whose contents fill the record. A dump that
// cannot be used throws DeviceFailure as ReadDumpFile does; a `size` smaller than the record
// kBufferTooSmall (nothing is written); a missing path or record kInvalidArgument. On any call
// with a usable record, the record's `DeviceInfo::kSize` bytes are zeroed first, and filled only
// from a good dump.
MemoryKind ReadDumpIntoRecord(const char* path, uint8_t* record, int32_t size,
                              std::span<const TrustedKey> trusted);

}  // namespace kvmfd
