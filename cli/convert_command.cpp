/*
 * Runs convert: reads --im through ImOption and converts the first operand into the second. The
 * message goes to standard output, or to standard error with status 1 when the written file would
 * be rejected.
 */
#include <cstdio>
#include <string>

#include "base/text.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/cotepe_to_rps.h"
#include "convert/rps_check.h"
#include "run/run_messages.h"

namespace vizod::cli {

int RunConvertCommand(const Arguments& arguments) {
  const std::string im = ImOption(arguments);
  // Indexing is within range because the parser accepts exactly two operands for convert.
  const std::string& cotepePath = arguments.operands()[0];
  const std::string& rpsPath = arguments.operands()[1];
  const ConversionOutcome outcome =
      ConvertCotepeToRps(cotepePath, rpsPath, im, !arguments.Has("--no-discount"), LocalToday());
  // A file that the prefeitura would reject stays written but fails the command.
  const bool accepted = outcome.check.Accepted();
  PrintMessage(accepted ? stdout : stderr, CompletionMessage(rpsPath, outcome));
  return accepted ? kExitDone : kExitRejected;
}

}  // namespace vizod::cli
