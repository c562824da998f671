/*
 * Runs generate through the same GenerationRun as the window, with a console RunUi. InputsOf turns
 * the arguments into RunInputs and throws UsageError for a bad date, an empty --out or an unknown
 * regime before the device library is opened. The run's end then picks the exit status.
 */
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/parse.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "cli/register_folder.h"
#include "convert/provider_regime.h"
#include "device/device_info.h"
#include "device/device_library.h"
#include "run/generation_run.h"

namespace vizod::cli {

namespace {

// The window's messages, as lines: reports on standard output, failures on standard error.
class ConsoleRunUi : public RunUi {
 public:
  explicit ConsoleRunUi(std::string outputFolder) : outputFolder_(std::move(outputFolder)) {}

  void ShowPlain(const std::string& text) override { PrintMessage(stdout, text); }
  void ShowPlainFailure(const std::string& text) override { PrintMessage(stderr, text); }
  void ShowError(const std::string& text) override { PrintMessage(stderr, text); }
  void ShowDetection(const std::string& text, bool failure) override {
    PrintMessage(failure ? stderr : stdout, text);
  }
  DumpNaming dumpNaming() const override { return DumpNaming::kCommandLineOption; }
  // Never prompts: every folder request is answered with the --out value.
  std::string SelectFolder(const std::string&, const std::string&, bool) override {
    return outputFolder_;
  }

 private:
  std::string outputFolder_;
};

// The run's inputs from the arguments; a date that is no date is a usage error.
RunInputs InputsOf(const Arguments& arguments) {
  RunInputs inputs;
  inputs.automatic = arguments.Has("--automatic");
  inputs.mfPath = arguments.Value("--mf");
  inputs.mfdPath = arguments.Value("--mfd");
  inputs.discountEnabled = !arguments.Has("--no-discount");
  inputs.writeReport = !arguments.Has("--no-report");
  // Both options are required by the table, so a missing one never reaches here; text that is not
  // AAAA-MM-DD still throws.
  for (const char* option : {"--from", "--to"}) {
    const std::string& text = arguments.Value(option);
    const std::optional<std::chrono::year_month_day> date = ParseIsoDate(text);
    if (!date)
      throw UsageError(std::string("data inválida em ") + option + " (use AAAA-MM-DD): " + text);
    (option == std::string_view("--from") ? inputs.start : inputs.end) = *date;
  }
  // "--out=" passes the parser with an empty value, so it is refused here.
  if (arguments.Value("--out").empty()) throw UsageError("--out não pode ser vazio");
  RegisterChoices& choices = inputs.registerChoices;
  choices.folder = RegisterFolderOption(arguments);
  if (arguments.Has("--regime")) {
    choices.regime = ParseRegime(arguments.Value("--regime"));
    if (!choices.regime) {
      throw UsageError("--regime: use " + std::string(RegimeChoices()) + ", não " +
                       arguments.Value("--regime"));
    }
  }
  // --sent batches are recorded before --not-sent ones, each tagged with whether it was sent.
  for (const auto& [option, sent] : {std::pair{"--sent", true}, std::pair{"--not-sent", false}}) {
    if (!arguments.Has(option)) continue;
    for (const std::string& batch : SplitList(arguments.Value(option)))
      choices.batchesSent.emplace_back(batch, sent);
  }
  return inputs;
}

}  // namespace

int RunGenerateCommand(const Arguments& arguments) {
  const RunInputs inputs = InputsOf(arguments);
  ConsoleRunUi ui(arguments.Value("--out"));
  // Static, so the record lasts across calls for the whole process.
  static DeviceInfo deviceInfo;  // one record for the program, as in the window
  const std::unique_ptr<DeviceLibrary> library = OpenDeviceLibrary();
  const RunOutcome outcome = GenerationRun(inputs, *library, deviceInfo, ui);
  // Any end other than written, such as a library or file failure, gives status 3.
  if (outcome.end != RunOutcome::End::kWritten) return kExitFailed;
  // A file that the prefeitura would reject stays written but fails the command.
  return outcome.Succeeded() ? kExitDone : kExitRejected;
}

}  // namespace vizod::cli
