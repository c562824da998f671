/*
 * Builds test inputs for the serial tests: a pair of dumps encoded from a parsed scenario file and
 * signed with a sample key, plus repeatable pseudo-random byte patterns.
 */
#include "tests/serial/serial_support.h"

#include "kvmfd/dump_format.h"
#include "kvmfd/scenario.h"

namespace serial_test {

std::pair<std::vector<uint8_t>, std::vector<uint8_t>> SignedDumps() {
  const auto scenario = kvmfd::ParseScenario(
      vizod::test::ReadFile(std::string(VIZOD_TEST_DATA) + "/kvmfd/small.scn"));
  const std::string key = std::string(VIZOD_SAMPLES) + "/printer/demo-private.pem";
  return {kvmfd::SignDump(kvmfd::EncodeDump(scenario.mf), key),
          kvmfd::SignDump(kvmfd::EncodeDump(scenario.mfd), key)};
}

std::vector<uint8_t> Pattern(std::size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  // With seed 0 the state starts at 1 rather than 0, which the shift-xor steps would keep at 0
  // forever.
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    // Each byte is the low 8 bits of the state after three shift-xor steps, so the same size and
    // seed always give the same bytes.
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<uint8_t>(x);
  }
  return bytes;
}

}  // namespace serial_test
