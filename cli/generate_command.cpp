#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/parse.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "device/device_info.h"
#include "device/device_library.h"
#include "run/generation_run.h"

namespace vizod::cli {

namespace {

struct GenerateOptions {
  RunInputs inputs;
  std::string outputFolder;
};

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
  std::string SelectFolder(const std::string&, const std::string&, bool) override {
    return outputFolder_;
  }

 private:
  std::string outputFolder_;
};

// Usage problems are reported here and give nothing.
std::optional<GenerateOptions> ParseGenerateArgs(const std::vector<std::string>& args) {
  GenerateOptions options;
  std::optional<std::string> mf, mfd, from, to, out;
  auto fail = [](const std::string& why) {
    PrintMessage(stderr, "vizod-cli generate: " + ShowControlBytes(why, LineBreaks::kShown));
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--automatic") {
      options.inputs.automatic = true;
    } else if (arg == "--no-discount") {
      options.inputs.discountEnabled = false;
    } else if (arg == "--mf" || arg == "--mfd" || arg == "--from" || arg == "--to" ||
               arg == "--out") {
      if (i + 1 >= args.size()) return fail(arg + " precisa de um valor");
      std::optional<std::string>& slot = arg == "--mf"     ? mf
                                         : arg == "--mfd"  ? mfd
                                         : arg == "--from" ? from
                                         : arg == "--to"   ? to
                                                           : out;
      if (slot) return fail(arg + " repetido");
      slot = args[++i];
    } else {
      return fail("opção desconhecida: " + arg);
    }
  }
  if (options.inputs.automatic && (mf || mfd))
    return fail("--automatic não combina com --mf/--mfd");
  if (!options.inputs.automatic && (!mf || !mfd))
    return fail("informe --mf e --mfd, ou --automatic");
  if (!from || !to || !out) return fail("informe --from, --to e --out");
  if (out->empty()) return fail("--out não pode ser vazio");
  const auto start = ParseIsoDate(*from), end = ParseIsoDate(*to);
  if (!start) return fail("data inválida em --from (use AAAA-MM-DD): " + *from);
  if (!end) return fail("data inválida em --to (use AAAA-MM-DD): " + *to);
  options.inputs.start = *start;
  options.inputs.end = *end;
  options.inputs.mfPath = mf.value_or("");
  options.inputs.mfdPath = mfd.value_or("");
  options.outputFolder = *out;
  return options;
}

}  // namespace

int RunGenerateCommand(const std::vector<std::string>& args) {
  const std::optional<GenerateOptions> options = ParseGenerateArgs(args);
  if (!options) return 2;
  ConsoleRunUi ui(options->outputFolder);
  try {
    static DeviceInfo deviceInfo;  // one record for the program, as in the window
    const std::unique_ptr<DeviceLibrary> library = OpenDeviceLibrary();
    // A file that the prefeitura would reject stays written but fails the command.
    return GenerationRun(options->inputs, *library, deviceInfo, ui).Succeeded() ? 0 : 1;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return 1;
  }
}

}  // namespace vizod::cli
