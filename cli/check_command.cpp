#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/provider_regime.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"

namespace vizod::cli {

namespace {

constexpr int kAccepted = 0;
constexpr int kRejected = 1;
constexpr int kUsageError = 2;

constexpr const char* kUsage =
    "uso: vizod-cli check [--all] [--function emissao|reemissao|cancelamento]\n"
    "                     [--regime simples|mei|outro] ARQUIVO_RPS...\n";

// The option's word for a function, as the files' names say it.
const char* FunctionWord(RpsFunction function) {
  switch (function) {
    case RpsFunction::kReissue:
      return "reemissao";
    case RpsFunction::kCancellation:
      return "cancelamento";
    case RpsFunction::kEmission:
    case RpsFunction::kUnstated:
      break;
  }
  return "emissao";
}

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

struct CheckArguments {
  bool all = false;
  std::optional<RpsFunction> function;  // else each file's name says it
  std::optional<ProviderRegime> regime;
  std::vector<std::string> paths;
};

std::optional<RpsFunction> ParseFunction(const std::string& text) {
  for (const RpsFunction function :
       {RpsFunction::kEmission, RpsFunction::kReissue, RpsFunction::kCancellation}) {
    if (text == FunctionWord(function)) return function;
  }
  return std::nullopt;
}

// Returns an empty text when the arguments are complete, else what is wrong with them.
std::string ParseArguments(const std::vector<std::string>& args, CheckArguments& parsed) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--all") {
      parsed.all = true;
    } else if (arg == "--function" || arg == "--regime") {
      if (i + 1 == args.size()) return arg + " precisa de um valor";
      const std::string& value = args[++i];
      if (arg == "--function") {
        parsed.function = ParseFunction(value);
        if (!parsed.function) return "--function: use emissao, reemissao ou cancelamento";
      } else {
        parsed.regime = ParseRegime(value);
        if (!parsed.regime) return std::string("--regime: use ") + RegimeChoices();
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "opção desconhecida: " + arg;
    } else {
      parsed.paths.push_back(arg);
    }
  }
  return parsed.paths.empty() ? "informe ao menos um ARQUIVO_RPS" : "";
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args) {
  CheckArguments parsed;
  if (const std::string problem = ParseArguments(args, parsed); !problem.empty()) {
    PrintMessage(stderr, "vizod-cli check: " + ShowControlBytes(problem));
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  const std::vector<std::string>& paths = parsed.paths;
  try {
    // Files named together are sent one after another: each is also compared with the ones
    // before it.
    RpsCrossCheck across;
    bool accepted = true;
    for (const std::string& path : paths) {
      const std::string prefix = paths.size() > 1 ? path + ": " : "";
      FindingPrinter printer(prefix, parsed.all);
      const RpsCheckOptions options(
          LocalToday(), parsed.function.value_or(RpsFunctionOfFileName(path)), parsed.regime);
      const RpsCheckReport report = CheckRpsFile(
          path, options, [&](const RpsFinding& f) { printer.Print(f); }, across);
      printer.PrintCounts();
      PrintLine(prefix + FormatCheckSummary(report, options.function));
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
