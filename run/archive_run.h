#pragma once

// Keeping a printer's data as the law asks: its two dumps, the COTEPE file of its whole memory,
// the list of its Z reductions and its Leitura da Memória Fiscal, in a folder of their own with a
// manifest that proves every file years later.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "device/device_library.h"
#include "run/run_messages.h"

namespace vizod {

struct ArchiveInputs {
  std::string mfPath, mfdPath;  // UTF-8
  // The dumps captured from the printer, in place of the files named.
  bool automatic = false;
  std::string outputFolder;  // where ARQUIVO_<serial>_<AAAAMMDD> goes
  std::chrono::year_month_day today;
  std::string programVersion;
  // Further files to keep (batches and reports written for this printer), each with the name it
  // takes inside the archive's LOTES folder.
  struct Extra {
    std::string path, name;
  };
  std::vector<Extra> extras;
  // Asked between steps and between Z reductions; a yes stops the archive, leaving nothing.
  std::function<bool()> cancelled;
  // Told what the archive is doing, for a progress line.
  std::function<void(const std::string&)> progress;
  // How the user named the dumps, which the advice of a refusal follows.
  DumpNaming dumpNaming = DumpNaming::kWindowField;
};

struct ArchiveOutcome {
  enum class End { kWritten, kFailed, kCancelled };
  End end = End::kFailed;
  std::string folder;   // the archive's folder, once written
  std::string message;  // Portuguese: what was written, or why nothing was
};

ArchiveOutcome WriteArchive(const ArchiveInputs& inputs, DeviceLibrary& library);

// One file's state against the manifest.
struct VerifiedFile {
  std::string name;
  bool intact = false;
  std::string detail;  // Portuguese: "íntegro", "alterado (...)", "ausente", ...
};

struct VerifyOutcome {
  bool readable = false;  // the folder holds a manifest of ours
  std::string message;    // when not readable, why
  std::vector<VerifiedFile> files;
  bool AllIntact() const;
};

// Reads every file of the archive at `folder` again against its manifest, and has the device
// library read both dumps, which checks their signatures.
VerifyOutcome VerifyArchive(const std::string& folder, DeviceLibrary& library);

}  // namespace vizod
