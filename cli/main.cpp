#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

#include "base/errors.h"
#include "base/system_text.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"

namespace {

using vizod::cli::Command;
using vizod::cli::kExitDone;
using vizod::cli::kExitFailed;
using vizod::cli::kExitUsage;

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

int Print(std::FILE* stream, const std::string& text, int status) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  return status;
}

// What the user typed comes back with its control characters shown, so that it can neither drive
// the terminal nor forge a line.
int UsageFailure(const Command* command, const std::string& problem) {
  return Print(stderr,
               vizod::cli::UsageErrorText(
                   command, vizod::ShowControlBytes(problem, vizod::LineBreaks::kShown)),
               kExitUsage);
}

bool AsksForHelp(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--") return false;
    if (word == "--help" || word == "-h") return true;
  }
  return false;
}

int RunCommand(const Command& command, const std::vector<std::string>& words) {
  if (AsksForHelp(words)) return Print(stdout, CommandHelp(command), kExitDone);
  vizod::RemoveTemporaryFileOnInterrupt();
  vizod::RemoveTemporaryFoldersOfEndedProcesses();
  try {
    const vizod::cli::Arguments arguments(command, words);
    return command.run(arguments);
  } catch (const vizod::cli::UsageError& error) {
    std::fflush(stdout);
    return UsageFailure(&command, error.what());
  } catch (const vizod::UserError& error) {
    std::fflush(stdout);
    vizod::cli::PrintMessage(stderr, error.what());
    return kExitFailed;
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    vizod::cli::PrintMessage(stderr, "Memória insuficiente: o comando não terminou");
    return kExitFailed;
  } catch (const std::exception& error) {
    // The commands report the errors they expect; anything else still ends with its text and
    // a failure status rather than an abort.
    std::fflush(stdout);
    vizod::cli::PrintMessage(stderr, error.what());
    return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all = Arguments(argc, argv);
  if (all.size() < 2) return UsageFailure(nullptr, "informe um comando");
  const std::string& first = all[1];
  const std::vector<std::string> rest(all.begin() + 2, all.end());
  if (first == "--help" || first == "-h")
    return Print(stdout, vizod::cli::ProgramHelp(), kExitDone);
  if (first == "--version") return Print(stdout, vizod::cli::VersionText(), kExitDone);
  if (first == "help") {
    if (rest.empty()) return Print(stdout, vizod::cli::ProgramHelp(), kExitDone);
    const Command* command = vizod::cli::FindCommand(rest[0]);
    if (command == nullptr || rest.size() > 1)
      return UsageFailure(
          nullptr, command ? "argumento a mais: " + rest[1] : "comando desconhecido: " + rest[0]);
    return Print(stdout, CommandHelp(*command), kExitDone);
  }
  if (const Command* command = vizod::cli::FindCommand(first)) return RunCommand(*command, rest);
  return UsageFailure(nullptr, (first.size() > 1 && first[0] == '-' ? "opção desconhecida: "
                                                                    : "comando desconhecido: ") +
                                   first);
}
