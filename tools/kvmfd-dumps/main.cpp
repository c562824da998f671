// kvmfd-dumps SCENARIO --key PRIVATE.pem --mf OUT.MF --mfd OUT.MFD
// Builds a printer's signed MF and MFD dumps from a readable scenario file.

#include <iostream>
#include <string>

#include "base/errors.h"
#include "base/whole_file.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/scenario.h"

namespace {

constexpr const char* kUsage =
    "uso: kvmfd-dumps CENARIO --key CHAVE-PRIVADA.pem --mf SAIDA.MF --mfd SAIDA.MFD\n";

struct Arguments {
  std::string scenario, key, mf, mfd;
};

bool ParseArguments(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = nullptr;
    if (a == "--key")
      target = &args.key;
    else if (a == "--mf")
      target = &args.mf;
    else if (a == "--mfd")
      target = &args.mfd;
    if (target) {
      if (++i == argc) return false;
      *target = argv[i];
    } else if (!a.empty() && a[0] != '-' && args.scenario.empty()) {
      args.scenario = a;
    } else {
      return false;
    }
  }
  return !args.scenario.empty() && !args.key.empty() && !args.mf.empty() && !args.mfd.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (!ParseArguments(argc, argv, args)) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    const kvmfd::Scenario scenario =
        kvmfd::ParseScenario(vizod::ReadWholeFileOrThrow(args.scenario));
    // Both dumps are signed before either is written, so a bad key leaves no half pair behind.
    const auto mf = kvmfd::SignDump(kvmfd::EncodeDump(scenario.mf), args.key);
    const auto mfd = kvmfd::SignDump(kvmfd::EncodeDump(scenario.mfd), args.key);
    vizod::WriteWholeFile(args.mf, mf);
    vizod::WriteWholeFile(args.mfd, mfd);
    std::size_t coupons = 0;
    for (const auto& d : scenario.mfd.documents)
      coupons += std::holds_alternative<kvmfd::Coupon>(d);
    std::cout << args.mf << ", " << args.mfd << ": " << scenario.mfd.documents.size()
              << " documentos, " << coupons << " cupons\n";
    return 0;
  } catch (const vizod::UserError& e) {
    std::cerr << "kvmfd-dumps: " << e.what() << "\n";
    return 1;
  }
}
