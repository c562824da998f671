#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"

namespace vizod::cli {

namespace {

constexpr int kAccepted = 0;
constexpr int kRejected = 1;
constexpr int kUsageError = 2;

// A file with a fault on every line would print as many findings: of each kind the first ones
// are shown and the rest counted, unless the user asks for all.
constexpr std::int64_t kShownOfEachKind = 20;

void PrintLine(const std::string& text) {
  const std::string shown = ShowControlBytes(text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
}

// Prints one file's findings as they come, each line after `prefix`.
class FindingPrinter {
 public:
  FindingPrinter(std::string prefix, bool all) : prefix_(std::move(prefix)), all_(all) {}

  void Print(const RpsFinding& finding) {
    std::int64_t& seen = seen_[FindingKind(finding)];
    if (all_ || ++seen <= kShownOfEachKind) PrintLine(prefix_ + FormatFinding(finding));
  }

  void PrintCounts() {
    for (const auto& [kind, count] : seen_) {
      if (count <= kShownOfEachKind) continue;
      PrintLine(prefix_ + kind + ": " + std::to_string(count) + " no total, " +
                std::to_string(count - kShownOfEachKind) + " não mostrados (--all mostra todos)");
    }
  }

 private:
  const std::string prefix_;
  const bool all_;
  std::map<std::string, std::int64_t> seen_;
};

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args) {
  bool all = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "--all") {
      all = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      paths.clear();
      break;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) {
    std::fputs("uso: vizod-cli check [--all] ARQUIVO_RPS...\n", stderr);
    return kUsageError;
  }
  try {
    // Files named together are sent one after another: each is also compared with the ones
    // before it.
    RpsCrossCheck across;
    bool accepted = true;
    for (const std::string& path : paths) {
      FindingPrinter printer(paths.size() > 1 ? path + ": " : "", all);
      const RpsCheckReport report = CheckRpsFile(
          path, LocalToday(), [&](const RpsFinding& f) { printer.Print(f); }, across);
      printer.PrintCounts();
      PrintLine((paths.size() > 1 ? path + ": " : "") + FormatCheckSummary(report));
      accepted = accepted && report.Accepted();
    }
    std::fflush(stdout);
    return accepted ? kAccepted : kRejected;
  } catch (const FileError& error) {
    std::fflush(stdout);
    PrintMessage(stderr, error.what());
    return kUsageError;
  } catch (const std::bad_alloc&) {
    // Not a verdict on the file: the check could not finish.
    std::fflush(stdout);
    PrintMessage(stderr,
                 "Memória insuficiente para verificar os arquivos: a verificação não terminou");
    return kUsageError;
  }
}

}  // namespace vizod::cli
