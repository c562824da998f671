/*
 * Reads --im and returns the municipal registration digits ImForHeader accepts. Each problem it
 * reports becomes a UsageError, so the command line shows it as a mistake in the options.
 */
#include <string>

#include "cli/commands.h"
#include "convert/field_helpers.h"

namespace vizod::cli {

std::string ImOption(const Arguments& arguments) {
  const ImField field = ImForHeader(arguments.Value("--im"));
  switch (field.problem) {
    case ImProblem::kNone:
      return field.digits;
    case ImProblem::kAllZeros:
      throw UsageError("--im: a inscrição municipal não pode ser só de zeros; corrija a opção");
    case ImProblem::kTooManyDigits:
      throw UsageError(
          "--im: a inscrição municipal tem no máximo 8 dígitos, fora os zeros à esquerda; "
          "corrija a opção");
    // This covers kEmpty, kNotDigits and any other problem value.
    default:
      throw UsageError(
          "--im: a inscrição municipal são até 8 dígitos, separados só por '.', '-' ou '/'; "
          "corrija a opção");
  }
}

}  // namespace vizod::cli
