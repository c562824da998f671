#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/provider_regime.h"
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

// The function --function names, if given; else each file's name says it.
std::optional<RpsFunction> FunctionOption(const Arguments& arguments) {
  if (!arguments.Has("--function")) return std::nullopt;
  const std::string& word = arguments.Value("--function");
  if (word == "emissao") return RpsFunction::kEmission;
  if (word == "reemissao") return RpsFunction::kReissue;
  if (word == "cancelamento") return RpsFunction::kCancellation;
  throw UsageError("--function: use emissao, reemissao ou cancelamento");
}

std::optional<ProviderRegime> RegimeOption(const Arguments& arguments) {
  if (!arguments.Has("--regime")) return std::nullopt;
  const std::optional<ProviderRegime> regime = ParseRegime(arguments.Value("--regime"));
  if (!regime) throw UsageError(std::string("--regime: use ") + RegimeChoices());
  return regime;
}

}  // namespace

int RunCheckCommand(const Arguments& arguments) {
  const bool all = arguments.Has("--all");
  const std::optional<RpsFunction> function = FunctionOption(arguments);
  const std::optional<ProviderRegime> regime = RegimeOption(arguments);
  const std::vector<std::string>& paths = arguments.operands();
  try {
    // Files named together are sent one after another: each is also compared with the ones
    // before it.
    RpsCrossCheck across;
    bool accepted = true;
    for (const std::string& path : paths) {
      const std::string prefix = paths.size() > 1 ? path + ": " : "";
      FindingPrinter printer(prefix, all);
      const RpsCheckOptions options(LocalToday(), function.value_or(RpsFunctionOfFileName(path)),
                                    regime);
      const RpsCheckReport report = CheckRpsFile(
          path, options, [&](const RpsFinding& f) { printer.Print(f); }, across);
      printer.PrintCounts();
      PrintLine(prefix + FormatCheckSummary(report, options.function));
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
