#pragma once

// The records inside the body of a dump: each a tag, a 32-bit length and the record's fields,
// laid out once for writing and reading (docs/dump-formats.md).

#include <optional>
#include <span>

#include "kvmfd/byte_codec.h"
#include "kvmfd/dump_contents.h"

namespace kvmfd {

void WriteMfRecords(ByteWriter& w, const MfDump& dump);
void WriteMfdRecords(ByteWriter& w, const MfdDump& dump);

// The dump the records describe; nothing when a record is malformed, holds a value that no
// printer gives, or one that must be there is missing. Records of an unknown tag are skipped.
std::optional<MfDump> ParseMfRecords(std::span<const uint8_t> body);
std::optional<MfdDump> ParseMfdRecords(std::span<const uint8_t> body);

}  // namespace kvmfd
