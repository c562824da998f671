#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/text.h"
#include "cli/commands.h"
#include "cli/print_message.h"
#include "convert/rps_check.h"
#include "device/device_library.h"
#include "run/archive_run.h"

namespace vizod::cli {

namespace {

constexpr const char* kProgramVersion = VIZOD_VERSION;

struct ArchiveOptions {
  std::string mf, mfd, out, verify;
};

std::optional<ArchiveOptions> ParseArchiveArgs(const std::vector<std::string>& args) {
  ArchiveOptions options;
  std::optional<std::string> mf, mfd, out, verify;
  auto fail = [](const std::string& why) {
    PrintMessage(stderr, "vizod-cli archive: " + ShowControlBytes(why, LineBreaks::kShown));
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--mf" || arg == "--mfd" || arg == "--out" || arg == "--verify") {
      if (i + 1 >= args.size()) return fail(arg + " precisa de um valor");
      std::optional<std::string>& slot = arg == "--mf"    ? mf
                                         : arg == "--mfd" ? mfd
                                         : arg == "--out" ? out
                                                          : verify;
      if (slot) return fail(arg + " repetido");
      slot = args[++i];
    } else {
      return fail("opção desconhecida: " + arg);
    }
  }
  if (verify) {
    if (mf || mfd || out) return fail("--verify não combina com --mf, --mfd e --out");
    options.verify = *verify;
    return options;
  }
  if (!mf || !mfd || !out) return fail("informe --mf, --mfd e --out, ou --verify PASTA");
  if (out->empty()) return fail("--out não pode ser vazio");
  options.mf = *mf;
  options.mfd = *mfd;
  options.out = *out;
  return options;
}

int Verify(const std::string& folder, DeviceLibrary& library) {
  const VerifyOutcome outcome = VerifyArchive(folder, library);
  if (!outcome.readable) {
    PrintMessage(stderr, outcome.message);
    return 1;
  }
  for (const VerifiedFile& file : outcome.files)
    PrintMessage(file.intact ? stdout : stderr, file.name + ": " + file.detail);
  const bool intact = outcome.AllIntact();
  PrintMessage(intact ? stdout : stderr,
               intact ? "O arquivo está íntegro." : "O arquivo NÃO está íntegro.");
  return intact ? 0 : 1;
}

}  // namespace

int RunArchiveCommand(const std::vector<std::string>& args) {
  const std::optional<ArchiveOptions> options = ParseArchiveArgs(args);
  if (!options) return 2;
  try {
    const std::unique_ptr<DeviceLibrary> library = OpenDeviceLibrary();
    if (!options->verify.empty()) return Verify(options->verify, *library);
    ArchiveInputs inputs;
    inputs.mfPath = options->mf;
    inputs.mfdPath = options->mfd;
    inputs.outputFolder = options->out;
    inputs.today = LocalToday();
    inputs.programVersion = kProgramVersion;
    inputs.progress = [](const std::string& what) { PrintMessage(stdout, what); };
    const ArchiveOutcome outcome = WriteArchive(inputs, *library);
    PrintMessage(outcome.end == ArchiveOutcome::End::kWritten ? stdout : stderr, outcome.message);
    return outcome.end == ArchiveOutcome::End::kWritten ? 0 : 1;
  } catch (const UserError& error) {
    PrintMessage(stderr, error.what());
    return 1;
  }
}

}  // namespace vizod::cli
