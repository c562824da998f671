// The dump reader on any bytes: as a file would arrive, and signed with the demonstration key so
// that the record parser and the COTEPE writer see contents that pass the signature check.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "kvmfd/cotepe_writer.h"
#include "kvmfd/device_failure.h"
#include "kvmfd/dump_format.h"

namespace {

const std::string& DemoKey() {
  static const std::string pem = [] {
    std::ifstream in(DEMO_PRIVATE_KEY, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return pem;
}

// An MF dump to pair with any MFD dump the input turns into.
const kvmfd::MfDump& SomeMf() {
  static const kvmfd::MfDump mf = [] {
    kvmfd::MfDump d;
    d.id.serial = "KV0100000000000001";
    d.users.push_back({});
    d.users[0].number = 1;
    d.currentUser = 1;
    return d;
  }();
  return mf;
}

// A dump that cannot be used is refused with its result; only that may leave the reader.
kvmfd::Dump ReadIfGood(std::span<const uint8_t> bytes) {
  try {
    return kvmfd::ReadDump(bytes);
  } catch (const kvmfd::DeviceFailure&) {
    return {};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  ReadIfGood(bytes);

  // The same bytes as a dump body, framed and signed: past the signature into the parser.
  if (size < 12) return 0;
  std::vector<uint8_t> framed(data, data + size);
  const uint32_t bodyLength = static_cast<uint32_t>(size - 12);
  for (int i = 0; i < 4; ++i) framed[8 + i] = static_cast<uint8_t>(bodyLength >> (8 * i));
  const kvmfd::Dump result = ReadIfGood(kvmfd::SignDumpWithPemText(framed, DemoKey()));
  if (result.mfd) {
    kvmfd::BuildCotepeText(SomeMf(), *result.mfd, {19000101, 99991231});
    kvmfd::HasMovement(*result.mfd, {20260101, 20261231});
  }
  if (result.mf) kvmfd::BuildCotepeText(*result.mf, {}, {20260101, 20261231});
  return 0;
}
