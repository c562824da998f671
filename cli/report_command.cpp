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
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"
#include "run/run_messages.h"

namespace vizod::cli {

namespace {

int UsageError(const std::string& problem) {
  std::fprintf(
      stderr,
      "%s\nusage: vizod-cli report [--no-discount] --im IM --out DIR [--batch RPS_FILE]... "
      "COTEPE_FILE...\n",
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
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace

int RunReportCommand(const std::vector<std::string>& args) {
  std::string im, out;
  bool discountEnabled = true;
  std::vector<std::string> paths, batches;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--no-discount") {
      discountEnabled = false;
    } else if (arg == "--im" || arg == "--out" || arg == "--batch") {
      if (i + 1 == args.size()) return UsageError(arg + " needs a value");
      if (arg == "--batch") {
        batches.push_back(args[++i]);
      } else {
        (arg == "--im" ? im : out) = args[++i];
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option: " + arg);
    } else {
      paths.push_back(arg);
    }
  }
  if (im.empty() || out.empty()) return UsageError("--im and --out are required");
  const std::string imDigits = DigitsOnly(im);
  if (imDigits.empty() || imDigits.size() > 8 ||
      im.find_first_not_of("0123456789.-/") != std::string::npos)
    return UsageError("--im must hold 1 to 8 digits, separated only by '.', '-' or '/'");
  if (paths.empty()) return UsageError("expected COTEPE_FILE");
  try {
    if (!std::filesystem::is_directory(out)) throw FileError("A pasta não existe: " + out);
    const ScratchFolder scratch;
    const bool converted = batches.empty();
    RpsCheckReport check;
    const auto add = [&check](const RpsCheckReport& one) {
      check.errors += one.errors;
      check.alerts += one.alerts;
      check.notChecked += one.notChecked;
    };
    if (converted) {
      // Each printer's file gives its own batch, accounted together and not kept.
      for (std::size_t k = 0; k < paths.size(); ++k) {
        batches.push_back(scratch.File("RPS" + std::to_string(k + 1) + ".TXT"));
        const ConversionOutcome outcome =
            ConvertCotepeToRps(paths[k], batches.back(), imDigits, discountEnabled, LocalToday());
        add(outcome.check);
      }
    } else {
      RpsCrossCheck across;
      for (const std::string& batch : batches) add(CheckRpsFile(batch, LocalToday(), {}, across));
    }
    const std::string checkVerdict = FormatCheckSummary(check);
    Account account = BuildAccount(paths, batches, imDigits, LocalToday());
    if (converted) account.batchFiles.clear();  // made for the account and not kept
    const ReportFiles files = WriteAccountReport(account, {checkVerdict, LocalTimeText()}, out);
    PrintMessage(stdout, "Gerado o relatório " + files.html + "\r\nTabelas: " + files.csv + "\r\n" +
                             ReconciliationVerdict(account));
    return 0;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return 1;
  }
}

}  // namespace vizod::cli
