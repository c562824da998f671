#pragma once

// What the serial tests share beyond tests/support: the emulator of this build, a signed dump
// pair and made-up memories.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace serial_test {

using vizod::test::FileNamesIn;
using vizod::test::ReadBytes;
using vizod::test::TempFolder;
using vizod::test::WriteBytes;

// The build's printer emulator with `arguments`, serving until the end of this object.
class Emulator : public vizod::test::EmulatorProcess {
 public:
  explicit Emulator(const std::vector<std::string>& arguments)
      : EmulatorProcess(VIZOD_EMULATOR, arguments) {}
};

// A printer's pair of signed dumps, from the library's small shop scenario: MF, then MFD.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SignedDumps();
inline constexpr const char* kSignedDumpsSerial = "KV0300000000000417";

std::vector<uint8_t> Pattern(std::size_t size, uint32_t seed);

}  // namespace serial_test
