#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include "base/system_text.h"
#include "base/whole_file.h"
#include "cli/commands.h"
#include "cli/print_message.h"

namespace {

void PrintUsage() {
  std::fputs(
      "uso:\n"
      "  vizod-cli convert [--no-discount] --im IM ARQUIVO_COTEPE ARQUIVO_RPS\n"
      "  vizod-cli generate (--mf MF --mfd MFD | --automatic) --from AAAA-MM-DD --to AAAA-MM-DD\n"
      "                     --out PASTA [--no-discount] [--no-report]\n"
      "  vizod-cli check [--all] ARQUIVO_RPS...\n"
      "  vizod-cli report [--no-discount] --im IM --out PASTA ARQUIVO_COTEPE\n"
      "  vizod-cli archive --mf MF --mfd MFD --out PASTA\n"
      "  vizod-cli archive --verify PASTA\n",
      stderr);
}

// The arguments in UTF-8, as every text inside the program. Windows hands main() the system's
// 8-bit code page, which cannot say every name: its wide command line can. Output goes out in
// UTF-8 too, and the console is told so.
std::vector<std::string> Arguments(int argc, char** argv) {
#if defined(_WIN32)
  SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(vizod::Utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
  }
#endif
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all = Arguments(argc, argv);
  if (all.size() < 2) {
    PrintUsage();
    return 2;
  }
  vizod::RemoveTemporaryFileOnInterrupt();
  vizod::RemoveTemporaryFoldersOfEndedProcesses();
  const std::string command = all[1];
  const std::vector<std::string> args(all.begin() + 2, all.end());
  try {
    if (command == "convert") return vizod::cli::RunConvertCommand(args);
    if (command == "generate") return vizod::cli::RunGenerateCommand(args);
    if (command == "check") return vizod::cli::RunCheckCommand(args);
    if (command == "report") return vizod::cli::RunReportCommand(args);
    if (command == "archive") return vizod::cli::RunArchiveCommand(args);
  } catch (const std::exception& error) {
    // The sub-commands report the errors they expect; anything else still ends with its text
    // and a failure status rather than an abort.
    vizod::cli::PrintMessage(stderr, error.what());
    return 1;
  }
  PrintUsage();
  return 2;
}
