#include <cstdio>
#include <filesystem>
#include <string>

#include "account/report_files.h"
#include "base/errors.h"
#include "base/folders.h"
#include "base/parse.h"
#include "base/whole_file.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/cotepe_to_rps.h"
#include "run/file_names.h"
#include "run/run_messages.h"

namespace vizod::cli {

int RunReportCommand(const Arguments& arguments) {
  const std::string im = ImOption(arguments);
  const std::string& out = arguments.Value("--out");
  const std::string& cotepePath = arguments.operands()[0];
  if (!std::filesystem::is_directory(PathFromUtf8(out)))
    throw FileError("A pasta não existe: " + out);
  // The batch is made only to be accounted, in the run's own private folder, which goes with it.
  const PrivateTemporaryFolder scratch;
  const std::string batch = PathInFolder(scratch.path(), "RPS.TXT");
  const ConversionOutcome outcome =
      ConvertCotepeToRps(cotepePath, batch, im, !arguments.Has("--no-discount"), LocalToday());
  Account account = BuildAccount(cotepePath, {batch}, im, LocalToday());
  account.batchFiles.clear();  // the batch was made for the account and is not kept
  const ReportFiles files =
      WriteAccountReport(account, {FormatCheckSummary(outcome.check), LocalTimeText()}, out);
  PrintMessage(stdout, "Gerado o relatório " + files.html + "\r\nTabelas: " + files.csv + "\r\n" +
                           ReconciliationVerdict(account));
  return kExitDone;
}

}  // namespace vizod::cli
