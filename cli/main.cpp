#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/whole_file.h"
#include "cli/commands.h"
#include "cli/print_message.h"

namespace {

void PrintUsage() {
  std::fputs(
      "uso:\n"
      "  vizod-cli convert [--no-discount] --im IM ARQUIVO_COTEPE ARQUIVO_RPS\n"
      "  vizod-cli generate (--mf MF --mfd MFD | --automatic) --from AAAA-MM-DD --to AAAA-MM-DD\n"
      "                     --out PASTA [--no-discount]\n"
      "  vizod-cli check ARQUIVO_RPS\n",
      stderr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  vizod::RemoveTemporaryFileOnInterrupt();
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "convert") return vizod::cli::RunConvertCommand(args);
    if (command == "generate") return vizod::cli::RunGenerateCommand(args);
    if (command == "check") return vizod::cli::RunCheckCommand(args);
  } catch (const std::exception& error) {
    // The sub-commands report the errors they expect; anything else still ends with its text
    // and a failure status rather than an abort.
    vizod::cli::PrintMessage(stderr, error.what());
    return 1;
  }
  PrintUsage();
  return 2;
}
