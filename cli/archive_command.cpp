/*
 * Runs the archive command, which either verifies an existing archive folder or writes a new
 * archive from the files named by --mf and --mfd, and turns the result into an exit status. The
 * options are checked first, so a bad combination throws UsageError before the device library is
 * opened. The one opened library is then passed either to Verify or to WriteArchive.
 */
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/archive_manifest.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "base/version.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/print_message.h"
#include "convert/rps_check.h"
#include "device/device_library.h"
#include "run/archive_run.h"

namespace vizod::cli {

namespace {

// Returns kExitDone only when the manifest is readable and every listed file is intact. An
// unreadable manifest returns kExitRejected or kExitFailed, depending on whether the manifest file
// exists.
int Verify(const std::string& folder, DeviceLibrary& library) {
  const VerifyOutcome outcome = VerifyArchive(folder, library);
  if (!outcome.readable) {
    PrintMessage(stderr, outcome.message);
    // A manifest that cannot be read leaves the archive unproven; a folder without one is no
    // archive at all.
    const bool hasManifest =
        std::filesystem::exists(PathFromUtf8(PathInFolder(folder, kManifestName)));
    return hasManifest ? kExitRejected : kExitFailed;
  }
  // Each file's line goes to stdout when intact and to stderr otherwise, so the failures can be
  // split from the rest of the output.
  for (const VerifiedFile& file : outcome.files)
    PrintMessage(file.intact ? stdout : stderr, file.name + ": " + file.detail);
  const bool intact = outcome.AllIntact();
  PrintMessage(intact ? stdout : stderr,
               intact ? "O arquivo está íntegro." : "O arquivo NÃO está íntegro.");
  return intact ? kExitDone : kExitRejected;
}

}  // namespace

int RunArchiveCommand(const Arguments& arguments) {
  // --verify and --out exclude each other and one of them is required. An empty --out is refused
  // only on the writing path.
  if (arguments.Has("--verify") && arguments.Has("--out"))
    throw UsageError("--out não combina com --verify");
  if (!arguments.Has("--verify") && !arguments.Has("--out")) throw UsageError("informe --out");
  if (!arguments.Has("--verify") && arguments.Value("--out").empty())
    throw UsageError("--out não pode ser vazio");
  const std::unique_ptr<DeviceLibrary> library = OpenDeviceLibrary();
  if (arguments.Has("--verify")) return Verify(arguments.Value("--verify"), *library);
  ArchiveInputs inputs;
  inputs.mfPath = arguments.Value("--mf");
  inputs.mfdPath = arguments.Value("--mfd");
  inputs.automatic = arguments.Has("--automatic");
  inputs.outputFolder = arguments.Value("--out");
  inputs.today = LocalToday();
  inputs.programVersion = kVersion;
  // Progress messages are printed to stdout as WriteArchive reports them, before the final outcome
  // line.
  inputs.progress = [](const std::string& what) { PrintMessage(stdout, what); };
  inputs.dumpNaming = DumpNaming::kCommandLineOption;
  const ArchiveOutcome outcome = WriteArchive(inputs, *library);
  // Any end other than kWritten counts as a failure, and its message goes to stderr.
  const bool written = outcome.end == ArchiveOutcome::End::kWritten;
  PrintMessage(written ? stdout : stderr, outcome.message);
  return written ? kExitDone : kExitFailed;
}

}  // namespace vizod::cli
