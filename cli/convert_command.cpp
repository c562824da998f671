#include <cstdio>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/cotepe_to_rps.h"
#include "convert/field_helpers.h"
#include "convert/rps_check.h"
#include "run/run_messages.h"

namespace vizod::cli {

namespace {

constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

struct ConvertArguments {
  bool discountEnabled = true;
  std::string im;
  std::vector<std::string> paths;
};

int UsageError(const std::string& problem) {
  PrintMessage(stderr, "vizod-cli convert: " + ShowControlBytes(problem, LineBreaks::kShown));
  std::fputs("uso: vizod-cli convert [--no-discount] --im IM ARQUIVO_COTEPE ARQUIVO_RPS\n", stderr);
  return kUsageError;
}

// Returns an empty text when the arguments are complete, else what is wrong with them.
std::string ParseArguments(const std::vector<std::string>& args, ConvertArguments& parsed) {
  bool haveIm = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-discount") {
      parsed.discountEnabled = false;
    } else if (arg == "--im") {
      if (i + 1 == args.size()) return "--im precisa de um valor";
      parsed.im = args[++i];
      haveIm = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "opção desconhecida: " + arg;
    } else {
      parsed.paths.push_back(arg);
    }
  }
  if (!haveIm) return "informe --im";
  if (const std::string imProblem = ImOptionProblem(parsed.im); !imProblem.empty())
    return imProblem;
  if (parsed.paths.size() != 2) return "informe ARQUIVO_COTEPE e ARQUIVO_RPS";
  return {};
}

}  // namespace

std::string ImOptionProblem(const std::string& im) {
  switch (ImForHeader(im).problem) {
    case ImProblem::kNone:
      return {};
    case ImProblem::kAllZeros:
      return "--im: a inscrição municipal não pode ser só de zeros; corrija a opção";
    case ImProblem::kTooManyDigits:
      return "--im: a inscrição municipal tem no máximo 8 dígitos, fora os zeros à esquerda; "
             "corrija a opção";
    case ImProblem::kEmpty:
    case ImProblem::kNotDigits:
      break;
  }
  return "--im: a inscrição municipal são até 8 dígitos, separados só por '.', '-' ou '/'; "
         "corrija a opção";
}

int RunConvertCommand(const std::vector<std::string>& args) {
  ConvertArguments parsed;
  const std::string problem = ParseArguments(args, parsed);
  if (!problem.empty()) return UsageError(problem);
  const std::string& rpsPath = parsed.paths[1];
  try {
    const ConversionOutcome outcome = ConvertCotepeToRps(parsed.paths[0], rpsPath, parsed.im,
                                                         parsed.discountEnabled, LocalToday());
    // A file that the prefeitura would reject stays written but fails the command.
    const bool accepted = outcome.check.Accepted();
    PrintMessage(accepted ? stdout : stderr, CompletionMessage(rpsPath, outcome));
    return accepted ? 0 : kConversionFailed;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return kConversionFailed;
  }
}

}  // namespace vizod::cli
