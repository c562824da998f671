#include "test_support.h"

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "kvmfd/scenario.h"

namespace kvmfd::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kvmfd-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string s = ReadFile(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

std::string DataFile(const std::string& name) {
  return std::string(VIZOD_TEST_DATA) + "/kvmfd/" + name;
}

std::string DemoPrivateKeyPem() {
  return ReadFile(std::string(VIZOD_SAMPLES) + "/printer/demo-private.pem");
}

KeyPair GenerateKeyPair() {
  const auto seed = NewPrivateSeed();
  const auto key = seed ? PublicKeyOf(*seed) : std::nullopt;
  if (!key) throw std::runtime_error("keygen");
  return KeyPair{PrivateKeyPem(*seed), PublicKeyPem(*key)};
}

DumpPaths WriteDumps(const TempDir& dir, const std::string& scenarioText, const std::string& stem,
                     const std::string& privatePem) {
  const Scenario scenario = ParseScenario(scenarioText);
  const std::string pem = privatePem.empty() ? DemoPrivateKeyPem() : privatePem;
  DumpPaths paths{dir.File(stem + ".MF"), dir.File(stem + ".MFD")};
  WriteBytes(paths.mf, SignDumpWithPemText(EncodeDump(scenario.mf), pem));
  WriteBytes(paths.mfd, SignDumpWithPemText(EncodeDump(scenario.mfd), pem));
  return paths;
}

}  // namespace kvmfd::test
