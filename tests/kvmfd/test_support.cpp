/*
 * Helpers that locate fixture files, make throwaway Ed25519 key pairs and turn a scenario text
 * into a signed MF/MFD dump pair on disk. Both dumps are signed with the same key, which is the
 * demo key unless another one is given.
 */
#include "tests/kvmfd/test_support.h"

#include <stdexcept>

#include "kvmfd/scenario.h"

namespace kvmfd::test {

std::string DataFile(const std::string& name) {
  return std::string(VIZOD_TEST_DATA) + "/kvmfd/" + name;
}

std::string DemoPrivateKeyPem() {
  return ReadFile(std::string(VIZOD_SAMPLES) + "/printer/demo-private.pem");
}

KeyPair GenerateKeyPair() {
  const auto seed = NewPrivateSeed();
  // A missing seed leaves no key, so either failure ends in the same throw.
  const auto key = seed ? PublicKeyOf(*seed) : std::nullopt;
  if (!key) throw std::runtime_error("keygen");
  return KeyPair{PrivateKeyPem(*seed), PublicKeyPem(*key)};
}

DumpPaths WriteDumps(const TempFolder& dir, const std::string& scenarioText,
                     const std::string& stem, const std::string& privatePem) {
  const Scenario scenario = ParseScenario(scenarioText);
  // An empty PEM selects the bundled demo private key.
  const std::string pem = privatePem.empty() ? DemoPrivateKeyPem() : privatePem;
  DumpPaths paths{dir.Path(stem + ".MF"), dir.Path(stem + ".MFD")};
  WriteBytes(paths.mf, SignDumpWithPemText(EncodeDump(scenario.mf), pem));
  WriteBytes(paths.mfd, SignDumpWithPemText(EncodeDump(scenario.mfd), pem));
  return paths;
}

}  // namespace kvmfd::test
