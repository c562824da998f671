#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kvmfd/dump_format.h"
#include "tests/support/files.h"

namespace kvmfd::test {

using vizod::test::ReadBytes;
using vizod::test::ReadFile;
using vizod::test::TempFolder;
using vizod::test::WriteBytes;
using vizod::test::WriteFile;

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
DumpPaths WriteDumps(const TempFolder& dir, const std::string& scenarioText,
                     const std::string& stem = "ECF", const std::string& privatePem = "");

}  // namespace kvmfd::test
