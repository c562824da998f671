#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage:\n"
      "  vizod-cli convert [--no-discount] --im IM COTEPE_FILE RPS_FILE\n"
      "  vizod-cli generate (--mf MF --mfd MFD | --automatic) --from YYYY-MM-DD --to YYYY-MM-DD\n"
      "                     --out DIR [--no-discount]\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "convert") return vizod::cli::RunConvertCommand(args);
  if (command == "generate") return vizod::cli::RunGenerateCommand(args);
  PrintUsage();
  return 2;
}
