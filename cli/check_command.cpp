#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"

namespace vizod::cli {

namespace {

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

int RunCheckCommand(const Arguments& arguments) {
  const bool all = arguments.Has("--all");
  const std::vector<std::string>& paths = arguments.operands();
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
    return accepted ? kExitDone : kExitRejected;
  } catch (const std::bad_alloc&) {
    // Not a verdict on the file: the check could not finish.
    std::fflush(stdout);
    PrintMessage(stderr,
                 "Memória insuficiente para verificar os arquivos: a verificação não terminou");
    return kExitFailed;
  }
}

}  // namespace vizod::cli
