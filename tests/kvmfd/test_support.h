#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kvmfd/dump_format.h"

namespace kvmfd::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// One printer, its current user, one coupon in November 2026 and one in December.
inline constexpr const char* kMinimalScenario =
    "printer | serial=KV0100000000000001 | mfd=MFD01 | brand=KAVRO | model=KV-TH100 | "
    "firmware=01.00.02\n"
    "user | 1 | cnpj=11222333000181 | im=87654321 | name=Bazar Um\n"
    "current-user | 1\n"
    "coupon | 2026-11-10 10:00:00\n"
    "item | 10 | Conserto | 1 | UN | 20,00 | 01S0500\n"
    "end\n"
    "coupon | 2026-12-10 10:00:00\n"
    "item | 10 | Conserto | 1 | UN | 20,00 | 01S0500\n"
    "end\n";

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

std::string DataFile(const std::string& name);  // tests/data/kvmfd/<name>
std::string DemoPrivateKeyPem();

// A fresh Ed25519 key pair that no library trusts, in PEM form.
struct KeyPair {
  std::string privatePem;
  std::string publicPem;
};
KeyPair GenerateKeyPair();

// The signed dump pair of a scenario text, written as <dir>/<stem>.MF and <dir>/<stem>.MFD.
struct DumpPaths {
  std::string mf;
  std::string mfd;
};
DumpPaths WriteDumps(const TempDir& dir, const std::string& scenarioText,
                     const std::string& stem = "ECF", const std::string& privatePem = "");

}  // namespace kvmfd::test
