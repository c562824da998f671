#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "account/report_files.h"
#include "base/errors.h"
#include "base/parse.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/cotepe_to_rps.h"
#include "convert/field_helpers.h"
#include "run/run_messages.h"

namespace vizod::cli {

namespace {

int UsageError(const std::string& problem) {
  std::fprintf(stderr,
               "%s\nusage: vizod-cli report [--no-discount] --im IM --out DIR COTEPE_FILE\n",
               problem.c_str());
  return 2;
}

// A folder of its own under the system's temporary folder for the batch that is accounted and
// then removed with it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
      path_ = base / ("vizod-relatorio-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) return;
    }
    throw FileError("Não foi possível criar uma pasta temporária em " + base.string());
  }
  ~ScratchFolder() {
    std::error_code ignored;  // a leftover scratch folder harms nothing
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace

int RunReportCommand(const std::vector<std::string>& args) {
  std::string im, out;
  bool discountEnabled = true;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-discount") {
      discountEnabled = false;
    } else if (arg == "--im" || arg == "--out") {
      if (i + 1 == args.size()) return UsageError(arg + " needs a value");
      (arg == "--im" ? im : out) = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option: " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (im.empty() || out.empty()) return UsageError("--im and --out are required");
  if (const std::string problem = ImOptionProblem(im); !problem.empty()) return UsageError(problem);
  const std::string imDigits = ImForHeader(im).digits;
  if (paths.size() != 1) return UsageError("expected COTEPE_FILE");
  try {
    if (!std::filesystem::is_directory(out)) throw FileError("A pasta não existe: " + out);
    const ScratchFolder scratch;
    const std::string batch = scratch.File("RPS.TXT");
    const ConversionOutcome outcome =
        ConvertCotepeToRps(paths[0], batch, imDigits, discountEnabled, LocalToday());
    Account account = BuildAccount(paths[0], {batch}, imDigits, LocalToday());
    account.batchFiles.clear();  // the batch was made for the account and is not kept
    const ReportFiles files =
        WriteAccountReport(account, {FormatCheckSummary(outcome.check), LocalTimeText()}, out);
    PrintMessage(stdout, "Gerado o relatório " + files.html + "\r\nTabelas: " + files.csv + "\r\n" +
                             ReconciliationVerdict(account));
    return 0;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return 1;
  }
}

}  // namespace vizod::cli
