#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "account/report_files.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "base/parse.h"
#include "base/whole_file.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/cotepe_to_rps.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"
#include "run/run_messages.h"

namespace vizod::cli {

namespace {

// A COTEPE file begins with its E01 record, a batch with its header line ("1001"): the files
// named are told apart by their first bytes.
bool IsBatchFile(const std::string& path) {
  std::string reason;
  std::FILE* file = OpenRegularFileForReading(path, reason);
  if (file == nullptr) throw FileError("Não foi possível abrir o arquivo " + path + ": " + reason);
  char start[4] = {};
  const std::size_t read = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  if (read >= 3 && std::string_view(start, 3) == "E01") return false;
  if (read == 4 && std::string_view(start, 4) == "1001") return true;
  throw UserError("O arquivo " + path +
                  " não é um arquivo COTEPE (começa pelo registro E01) nem um lote RPS (começa "
                  "pelo cabeçalho 1001)");
}

void AddCheck(RpsCheckReport& total, const RpsCheckReport& one) {
  total.errors += one.errors;
  total.alerts += one.alerts;
  total.notChecked += one.notChecked;
}

}  // namespace

int RunReportCommand(const Arguments& arguments) {
  const std::string im = ImOption(arguments);
  const std::string& out = arguments.Value("--out");
  if (!std::filesystem::is_directory(PathFromUtf8(out)))
    throw FileError("A pasta não existe: " + out);
  std::vector<std::string> cotepes, batches;
  for (const std::string& path : arguments.operands())
    (IsBatchFile(path) ? batches : cotepes).push_back(path);
  if (cotepes.empty()) throw UserError("Nenhum arquivo COTEPE entre os arquivos dados");
  // Without batches named, each printer's file is converted into a batch made only to be
  // accounted, in the run's own private folder, which goes with it.
  const PrivateTemporaryFolder scratch;
  const bool converted = batches.empty();
  RpsCheckReport check;
  if (converted) {
    for (std::size_t k = 0; k < cotepes.size(); ++k) {
      batches.push_back(PathInFolder(scratch.path(), "RPS" + std::to_string(k + 1) + ".TXT"));
      AddCheck(check, ConvertCotepeToRps(cotepes[k], batches.back(), im,
                                         !arguments.Has("--no-discount"), LocalToday())
                          .check);
    }
  } else {
    RpsCrossCheck across;
    for (const std::string& batch : batches)
      AddCheck(check,
               CheckRpsFile(batch, RpsCheckOptions(LocalToday(), RpsFunctionOfFileName(batch)), {},
                            across));
  }
  Account account = BuildAccount(cotepes, batches, im, LocalToday());
  if (converted) account.batchFiles.clear();  // made for the account and not kept
  const ReportFiles files =
      WriteAccountReport(account, {FormatCheckSummary(check), LocalTimeText()}, out);
  PrintMessage(stdout, "Gerado o relatório " + files.html + "\r\nTabelas: " + files.csv + "\r\n" +
                           ReconciliationVerdict(account));
  return kExitDone;
}

}  // namespace vizod::cli
