/*
 * Builds a printer's archive and checks one later. WriteArchive runs an Archiver. It captures the
 * MF and MFD dumps from the printer when asked, or takes the named files, and has the device
 * library accept both as memories of one printer. It then copies them into a staging folder and
 * reads the copies again. From the copies it writes a COTEPE file spanning the first to the last
 * document day, found through a scratch COTEPE asked from 1990 to today. It adds the Z-reduction
 * CSV and HTML listings, any extra batch files, a read-me, a manifest and a checksums file, and
 * renames the folder into place. VerifyArchive reverses this: it rehashes every file the manifest
 * lists, has the library re-read the top-level dumps, matches manifest and checksums file against
 * each other, and reports files the manifest does not name.
 */
#include "run/archive_run.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "account/report_text.h"
#include "archive/archive_manifest.h"
#include "archive/memory_listing.h"
#include "base/date_text.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "base/raw_file.h"
#include "base/sha256.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "device/device_info.h"
#include "device/device_result.h"
#include "device/short_date.h"
#include "run/device_result_message.h"
#include "run/run_messages.h"

namespace vizod {
namespace {

namespace fs = std::filesystem;

// Passed unchanged as the options argument of every COTEPE request in WriteCotepe.
constexpr int32_t kCotepeOptions = 28;
// Before any fiscal printer: the COTEPE file asked from this day holds the whole memory.
constexpr std::chrono::year_month_day kBeforeAnyPrinter{std::chrono::year{1990},
                                                        std::chrono::January, std::chrono::day{1}};
// A staging folder is named "." + archive name + this suffix + process number, as in
// ".ARQUIVO_<serial>_<day>.parcial-4321". RemoveDeadStagingFolders reads the number back from
// after the last occurrence of the suffix.
constexpr std::string_view kStagingSuffix = ".parcial-";
// Extra files go in this subfolder, and the manifest names them as "LOTES/<name>", always with
// '/'.
constexpr std::string_view kBatchesFolder = "LOTES";

// Gives nothing for any length other than 8 and for a day the calendar lacks, such as a 30th of
// February.
std::optional<std::chrono::year_month_day> DayOf(std::string_view yyyymmdd) {
  if (yyyymmdd.size() != 8) return std::nullopt;
  const auto number = [&](std::size_t at, std::size_t n) {
    unsigned value = 0;
    // Digits accumulate base 10: for "2024", 2, 20, 202, 2024.
    for (std::size_t i = at; i < at + n; ++i) value = value * 10 + unsigned(yyyymmdd[i] - '0');
    return value;
  };
  const std::chrono::year_month_day day{std::chrono::year{static_cast<int>(number(0, 4))},
                                        std::chrono::month{number(4, 2)},
                                        std::chrono::day{number(6, 2)}};
  // ok() checks that the month is 1 to 12 and that the day exists in that month and year, leap
  // years included.
  return day.ok() ? std::optional(day) : std::nullopt;
}

// Thrown when the stop callback answers true or the library reports an interruption. Run turns it
// into a cancelled outcome, and the unwinding StagingFolder removes whatever was written.
struct Cancelled {};

// The archive's files are made in a folder beside the archive's own name, on the same file
// system, and the folder takes that name in one rename once every file is whole: an archive is
// there whole or not at all. A run that dies leaves the folder, with its process's number, for
// the next run to remove.
class StagingFolder {
 public:
  // Any folder already at this exact path, left by an earlier process with the same number, is
  // removed first. create_directory returns false when the folder already exists, so without the
  // removal the run would fail.
  StagingFolder(const std::string& parent, const std::string& name)
      : path_(PathInFolder(parent, "." + name + std::string(kStagingSuffix) +
                                       std::to_string(raw_file::CurrentProcess()))) {
    std::error_code error;
    fs::remove_all(PathFromUtf8(path_), error);
    if (!fs::create_directory(PathFromUtf8(path_), error))
      throw FileError("Não foi possível criar a pasta " + path_ + " (" +
                      SystemErrorText(error.value()) + ").");
  }
  // Any exception out of Archiver::Write, Cancelled included, reaches this before commit, so no
  // partial archive stays under the staging name.
  ~StagingFolder() {
    if (committed_) return;
    std::error_code ignored;  // nothing better to do with a folder that will not go
    fs::remove_all(PathFromUtf8(path_), ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(std::string_view name) const { return PathInFolder(path_, name); }

  // The existence check and the rename are two separate steps. A directory rename on one file
  // system moves every file at once.
  void CommitAs(const std::string& finalPath) {
    std::error_code error;
    if (fs::exists(PathFromUtf8(finalPath), error))
      throw UserError("O arquivo " + finalPath + " já existe e não foi alterado.");
    fs::rename(PathFromUtf8(path_), PathFromUtf8(finalPath), error);
    if (error)
      throw FileError("Não foi possível dar o nome " + finalPath + " à pasta do arquivo (" +
                      SystemErrorText(error.value()) + ").");
    committed_ = true;
  }

 private:
  std::string path_;
  bool committed_ = false;
};

// Staging folders of runs whose process has ended.
void RemoveDeadStagingFolders(const std::string& parent) {
  // Errors are taken through error_code, so an unreadable folder or entry just ends the sweep.
  std::error_code error;
  for (fs::directory_iterator it(PathFromUtf8(parent), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = Utf8FromPath(it->path().filename());
    // Only staging folders of archives are considered, matching the ".ARQUIVO_" names Write gives
    // them.
    if (name.rfind(".ARQUIVO_", 0) != 0) continue;
    const std::size_t at = name.rfind(kStagingSuffix);
    if (at == std::string::npos) continue;
    const std::string digits = name.substr(at + kStagingSuffix.size());
    // Keeps std::stoull to strings of digits only.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    // Folders whose process still runs, such as a concurrent run or this one, stay.
    if (!raw_file::ProcessHasEnded(std::stoull(digits))) continue;
    std::error_code ignored;  // left for the next run, or for the user
    fs::remove_all(it->path(), ignored);
  }
}

// Copies in 1 MiB chunks and checks `stop` before each one. out.Commit is reached only once every
// chunk was read and the stream shows no error.
void CopyWhole(const std::string& from, const std::string& to, const std::function<bool()>& stop) {
  std::string reason;
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  const std::unique_ptr<std::FILE, Closer> in(OpenRegularFileForReading(from, reason));
  if (!in) throw FileError("Não foi possível ler o arquivo " + from + " (" + reason + ").", reason);
  WholeFileWriter out(to);
  std::vector<char> chunk(1 << 20);
  for (;;) {
    if (stop && stop()) throw Cancelled{};
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in.get());
    out.Write(std::string_view(chunk.data(), n));
    // A short read means end of file or a read error; the ferror check below tells which.
    if (n < chunk.size()) break;
  }
  if (std::ferror(in.get()))
    throw FileError("Não foi possível ler o arquivo " + from + " (" + SystemErrorText(errno) +
                    ").");
  out.Commit();
}

// A file the run writes through sinks, piece by piece.
class StreamedFile {
 public:
  // The sink captures `this`, so it must not outlive the StreamedFile. Write keeps both inside one
  // block for that reason.
  explicit StreamedFile(const std::string& path) : writer_(path) {}
  std::function<void(std::string_view)> Sink() {
    return [this](std::string_view bytes) { writer_.Write(bytes); };
  }
  void Commit() { writer_.Commit(); }

 private:
  WholeFileWriter writer_;
};

// The identification records of both memories, as the library filled them.
struct DumpsRead {
  DeviceInfo mf, mfd;
};

// Reads both dumps through the library, which checks what they are and who signed them.
// Nothing when it refused one: `failure` says why.
std::optional<DumpsRead> ReadDumps(DeviceLibrary& library, const std::string& mfPath,
                                   const std::string& mfdPath, std::string& failure,
                                   DumpNaming naming = DumpNaming::kWindowField) {
  DumpsRead read;
  // The library answers with the code of the memory kind it recognised. Anything but the MF's code
  // is a refusal, and ReadFailureMessage turns it into the user's text.
  const int16_t mf =
      library.ExtrairInformacoesECF(mfPath.c_str(), read.mf.data(), DeviceInfo::kSize, 0);
  if (mf != Code(MemoryKind::kMf)) {
    failure = ReadFailureMessage(true, false, mf, mfPath, naming);
    return std::nullopt;
  }
  const int16_t mfd =
      library.ExtrairInformacoesECF(mfdPath.c_str(), read.mfd.data(), DeviceInfo::kSize, 0);
  if (mfd != Code(MemoryKind::kMfd)) {
    failure = ReadFailureMessage(false, false, mfd, mfdPath, naming);
    return std::nullopt;
  }
  // Trimmed serials must match; dumps of two different printers are refused.
  const std::string mfSerial = Trim(read.mf.SerialNumber());
  const std::string mfdSerial = Trim(read.mfd.SerialNumber());
  if (mfSerial != mfdSerial) {
    failure = DifferentPrintersMessage(mfSerial, mfdSerial);
    return std::nullopt;
  }
  return read;
}

// Walks user numbers from 1 until UserIm gives nothing. A blank IM is skipped, but numbering
// continues, so numbers keep their place. Only the current user gets the CNPJ, name and start day,
// taken from the COTEPE identity.
std::vector<PrinterUser> UsersOf(const DeviceInfo& mf, const MemoryIdentity& identity) {
  std::vector<PrinterUser> users;
  // User numbers start at 1: the record has no user 0, and its place overlaps the serial.
  for (int n = 1;; ++n) {
    const std::optional<std::string> im = mf.UserIm(n);
    if (!im) break;
    if (Trim(*im).empty()) continue;
    PrinterUser user;
    user.number = n;
    user.im = Trim(*im);
    if (n == mf.CurrentUser()) {
      user.cnpj = identity.cnpj;
      user.name = identity.userName;
      user.since = identity.userSince;
    }
    users.push_back(std::move(user));
  }
  return users;
}

// Every text cell is HTML-escaped; the number is written as digits. The table is handed to
// WriteMemoryListing.
std::string UsersHtml(const std::vector<PrinterUser>& users) {
  std::string html =
      "<h2>Usuários</h2>\n<table>\n<tr><th>Nº</th><th>IM</th><th>CNPJ</th><th>Nome</th>"
      "<th>Desde</th></tr>\n";
  for (const PrinterUser& u : users)
    html += "<tr><td>" + std::to_string(u.number) + "</td><td>" + HtmlEscaped(u.im) + "</td><td>" +
            HtmlEscaped(u.cnpj) + "</td><td>" + HtmlEscaped(u.name) + "</td><td>" +
            HtmlEscaped(u.since) + "</td></tr>\n";
  return html + "</table>\n";
}

// The manifest keeps the '/' name, and only the path used to hash the file is converted to the
// native separator. Sha256OfFile also fills `file.size`.
ArchivedFile Proven(const StagingFolder& staging, const std::string& name) {
  ArchivedFile file;
  file.name = name;
  std::string native = name;
  std::replace(native.begin(), native.end(), '/', static_cast<char>(fs::path::preferred_separator));
  file.sha256 = Sha256OfFile(staging.File(native), file.size);
  return file;
}

class Archiver {
 public:
  Archiver(const ArchiveInputs& inputs, DeviceLibrary& library)
      : inputs_(inputs), library_(library) {}

  // Only these three kinds of failure become an outcome; any other exception leaves Run.
  ArchiveOutcome Run() {
    ArchiveOutcome outcome;
    try {
      outcome.folder = Write();
      outcome.end = ArchiveOutcome::End::kWritten;
      outcome.message = "Arquivo dos dados da impressora gravado em " + outcome.folder +
                        ".\nGuarde duas cópias dele em mídias diferentes (veja " + kReadMeName +
                        ").";
    } catch (const Cancelled&) {
      outcome.end = ArchiveOutcome::End::kCancelled;
      outcome.message = "Arquivo interrompido: nada foi gravado.";
    } catch (const OperationCancelled&) {
      outcome.end = ArchiveOutcome::End::kCancelled;
      outcome.message = "Arquivo interrompido: nada foi gravado.";
    } catch (const UserError& error) {
      outcome.end = ArchiveOutcome::End::kFailed;
      outcome.message = error.what();
    }
    return outcome;
  }

 private:
  void Say(const std::string& what) {
    if (inputs_.progress) inputs_.progress(what);
  }
  void CheckStop() {
    if (inputs_.cancelled && inputs_.cancelled()) throw Cancelled{};
  }

  // Steps run in order: dumps, copies, COTEPE, listings, extras, read-me, hashes, manifest,
  // checksums, commit. Each throw before the commit leaves nothing, because `staging` then removes
  // its folder.
  std::string Write() {
    std::error_code error;
    if (!fs::is_directory(PathFromUtf8(inputs_.outputFolder), error))
      throw UserError(OutputFolderMissingMessage(inputs_.outputFolder));
    std::string mfPath = inputs_.mfPath, mfdPath = inputs_.mfdPath;
    // Captured dumps replace the paths given in the inputs.
    if (inputs_.automatic) CaptureDumps(mfPath, mfdPath);
    Say("Lendo as memórias da impressora...");
    std::string failure;
    std::optional<DumpsRead> dumps =
        ReadDumps(library_, mfPath, mfdPath, failure, inputs_.dumpNaming);
    if (!dumps) throw UserError(failure);
    const std::string serial = Trim(dumps->mf.SerialNumber());
    if (!SerialFitsFileName(serial)) throw UserError(InvalidSerialMessage(serial));
    // One archive per printer per day: the name holds the serial and today's compact date, so a
    // second run on the same day stops at the check below.
    const std::string name =
        "ARQUIVO_" + Windows1252ToUtf8(serial) + "_" + CompactDateText(inputs_.today);
    const std::string finalPath = PathInFolder(inputs_.outputFolder, name);
    if (fs::exists(PathFromUtf8(finalPath), error))
      throw UserError("Já existe um arquivo de hoje desta impressora: " + finalPath +
                      ".\nEle não foi alterado. Guarde-o; um novo arquivo pode ser feito amanhã.");
    // Dead runs' folders are cleared before this run's own staging folder is made beside them.
    RemoveDeadStagingFolders(inputs_.outputFolder);
    CheckStop();

    StagingFolder staging(inputs_.outputFolder, name);
    std::vector<std::string> names;
    const std::string mfName = Windows1252ToUtf8(serial) + ".MF";
    const std::string mfdName = Windows1252ToUtf8(serial) + ".MFD";
    Say("Copiando as memórias...");
    CopyWhole(mfPath, staging.File(mfName), inputs_.cancelled);
    CopyWhole(mfdPath, staging.File(mfdName), inputs_.cancelled);
    names = {mfName, mfdName};
    // What is kept is what the library reads: the copies, not the files named.
    dumps = ReadDumps(library_, staging.File(mfName), staging.File(mfdName), failure);
    if (!dumps) throw UserError(failure);
    CheckStop();

    Say("Gerando o arquivo COTEPE de toda a memória...");
    const DocumentDays days = WholeMemoryDays(staging, mfName, mfdName, serial);
    const std::string cotepeName =
        "COTEPE_" + Windows1252ToUtf8(serial) + "_" + days.first + "_" + days.last + ".TXT";
    // The kept COTEPE spans only the first to the last document day, which WholeMemoryDays found
    // with a scratch file.
    WriteCotepe(staging, mfName, mfdName, staging.File(cotepeName), *DayOf(days.first),
                *DayOf(days.last));
    names.push_back(cotepeName);
    CheckStop();

    Say("Listando as reduções Z...");
    const MemoryIdentity identity = MemoryIdentityOf(staging.File(cotepeName));
    const std::vector<PrinterUser> users = UsersOf(dumps->mf, identity);
    const std::string csvName = "REDUCOES_Z_" + Windows1252ToUtf8(serial) + ".csv";
    const std::string htmlName = "LEITURA_MF_" + Windows1252ToUtf8(serial) + ".html";
    {
      // Both listings are committed inside this block before their names are listed. If
      // WriteMemoryListing throws, neither is committed.
      StreamedFile csv(staging.File(csvName)), html(staging.File(htmlName));
      WriteMemoryListing(staging.File(cotepeName), identity, UsersHtml(users),
                         {csv.Sink(), html.Sink()}, inputs_.cancelled);
      csv.Commit();
      html.Commit();
    }
    names.push_back(csvName);
    names.push_back(htmlName);

    // The LOTES folder is made only when extra files were given.
    if (!inputs_.extras.empty()) {
      if (!fs::create_directory(PathFromUtf8(staging.File(kBatchesFolder)), error))
        throw FileError("Não foi possível criar a pasta " + staging.File(kBatchesFolder) + " (" +
                        SystemErrorText(error.value()) + ").");
      for (const ArchiveInputs::Extra& extra : inputs_.extras) {
        CopyWhole(extra.path, PathInFolder(staging.File(kBatchesFolder), extra.name),
                  inputs_.cancelled);
        names.push_back(std::string(kBatchesFolder) + "/" + extra.name);
      }
    }
    CheckStop();

    ArchiveManifest manifest;
    manifest.serial = Windows1252ToUtf8(serial);
    manifest.brand = identity.brand;
    manifest.model = Windows1252ToUtf8(Trim(dumps->mf.Model()));
    // The dump's model is preferred; the COTEPE identity's model fills in when the dump has none.
    if (manifest.model.empty()) manifest.model = identity.model;
    manifest.mfdSerial = Windows1252ToUtf8(Trim(dumps->mfd.MfdSerial()));
    manifest.firmware = identity.firmware;
    manifest.users = users;
    manifest.firstDocument = days.first;
    manifest.lastDocument = days.last;
    manifest.programVersion = inputs_.programVersion;
    manifest.archivedOn = CompactDateText(inputs_.today);
    // KeepUntil is worked out from the last document day, not from the archive's day.
    manifest.keepUntil = KeepUntil(days.last);
    WriteWholeFile(staging.File(kReadMeName), ReadMeText(manifest));
    names.push_back(kReadMeName);

    Say("Calculando os resumos SHA-256...");
    // The read-me is in `names`, so it is hashed like the rest. The manifest cannot hold its own
    // hash, so only the `sums` copy adds it, for the checksums file.
    for (const std::string& file : names) {
      CheckStop();
      manifest.files.push_back(Proven(staging, file));
    }
    WriteWholeFile(staging.File(kManifestName), ManifestText(manifest));
    ArchiveManifest sums = manifest;
    sums.files.push_back(Proven(staging, kManifestName));
    WriteWholeFile(staging.File(kChecksumsName), ChecksumsText(sums));
    CheckStop();
    // The commit is last, so every file is whole before the archive's name appears. If that name
    // turned up since the check above, CommitAs throws and the staging folder goes.
    staging.CommitAs(finalPath);
    return finalPath;
  }

  // The printer found on a serial port and both memories captured; the library keeps the dumps in
  // its capture folder, and the archive copies them from there.
  void CaptureDumps(std::string& mfPath, std::string& mfdPath) {
    Say("Procurando a impressora...");
    int16_t port = 0;
    int32_t speed = 0;
    DeviceInfo identification;
    // Failing to detect the printer does not stop the capture. `detected` only shapes the
    // identification text and the failure message.
    const bool detected = library_.DetectarECF(0, &port, &speed) != 0 &&
                          library_.ConectarECF(0, identification.data(), DeviceInfo::kSize) != 0;
    if (detected) Say(IdentificationMessage(identification, port, speed, library_.DetectedPort()));
    for (const bool mf : {true, false}) {
      CheckStop();
      Say(mf ? "Capturando a MF..." : "Capturando a MFD...");
      // 512 bytes for the library, and a zero of our own after them.
      std::array<char, 513> path{};
      const int16_t result = library_.CapturarDispositivo(
          Code(mf ? MemoryKind::kMf : MemoryKind::kMfd), 0, path.data(), 512, 0, 0, 0);
      // An interrupted capture ends the run as a cancellation, not a failure.
      if (result == Code(DeviceResult::kInterrupted)) throw Cancelled{};
      // An empty path counts as a failure even with a success code, because there would be no file
      // to copy.
      if (result != Code(DeviceResult::kOk) || path[0] == '\0')
        throw UserError(CaptureFailureMessage(mf, result, library_.LastFailureReason(), detected));
      (mf ? mfPath : mfdPath) = path.data();
    }
  }

  // The first and last day with a document, from a COTEPE file asked for every day there can be.
  DocumentDays WholeMemoryDays(const StagingFolder& staging, const std::string& mfName,
                               const std::string& mfdName, const std::string& serial) {
    // The scratch COTEPE is written in a private temporary folder and never joins the archive.
    const PrivateTemporaryFolder scratch;
    const std::string path = PathInFolder(scratch.path(), "TDM" + serial + ".TXT");
    // Asked from a day before any fiscal printer up to today, so it holds every document in the
    // memory.
    WriteCotepe(staging, mfName, mfdName, path, kBeforeAnyPrinter, inputs_.today);
    const DocumentDays days = DocumentDaysOf(path);
    if (days.first.empty()) throw UserError("A memória da impressora não tem nenhum documento.");
    return days;
  }

  void WriteCotepe(const StagingFolder& staging, const std::string& mfName,
                   const std::string& mfdName, const std::string& output,
                   std::chrono::year_month_day start, std::chrono::year_month_day end) {
    const std::string mf = staging.File(mfName), mfd = staging.File(mfdName);
    // Both days go to the library as short date text; interruption and failure are handled like a
    // capture's.
    const int16_t result = library_.ArquivoEletronicoCOTEPE(
        mf.c_str(), mfd.c_str(), output.c_str(), FormatShortDate(start).c_str(),
        FormatShortDate(end).c_str(), kCotepeOptions);
    if (result == Code(DeviceResult::kInterrupted)) throw Cancelled{};
    if (result != Code(DeviceResult::kOk))
      throw UserError(
          CotepeFailureMessage(result, library_.LastFailureReason(), FolderPart(output)));
  }

  const ArchiveInputs& inputs_;
  DeviceLibrary& library_;
};

// Same conversion as in Proven: manifest names use '/', and the file system gets its own
// separator.
std::string NativeName(const std::string& name) {
  std::string native = name;
  std::replace(native.begin(), native.end(), '/', static_cast<char>(fs::path::preferred_separator));
  return native;
}

// Checks in order: missing, unreadable, wrong size, wrong digest, else intact. Size comes before
// digest so the message can give both byte counts.
VerifiedFile VerifyOne(const std::string& folder, const ArchivedFile& expected) {
  VerifiedFile file;
  file.name = expected.name;
  const std::string path = PathInFolder(folder, NativeName(expected.name));
  std::error_code error;
  if (!fs::exists(PathFromUtf8(path), error)) {
    file.detail = "ausente";
    return file;
  }
  std::uint64_t size = 0;
  std::string digest;
  try {
    digest = Sha256OfFile(path, size);
  } catch (const FileError& failure) {
    file.detail = "não pode ser lido (" + failure.reason() + ")";
    return file;
  }
  if (size != expected.size) {
    file.detail = "alterado: tem " + std::to_string(size) + " bytes, o manifesto diz " +
                  std::to_string(expected.size);
  } else if (digest != expected.sha256) {
    file.detail = "alterado: o resumo SHA-256 não confere com o manifesto";
  } else {
    file.intact = true;
    file.detail = "íntegro";
  }
  return file;
}

// Files in the folder that the manifest does not list.
std::vector<std::string> UnlistedFiles(const std::string& folder,
                                       const std::set<std::string>& listed) {
  std::vector<std::string> unlisted;
  std::error_code error;
  const fs::path root = PathFromUtf8(folder);
  // Walks subfolders too, so files in LOTES come out as "LOTES/<name>", the way the manifest
  // writes them.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error)) continue;
    std::string name = Utf8FromPath(it->path().lexically_relative(root));
    // Native separators become '/' so names compare with the manifest's.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (!listed.count(name)) unlisted.push_back(name);
  }
  std::sort(unlisted.begin(), unlisted.end());
  return unlisted;
}

}  // namespace

ArchiveOutcome WriteArchive(const ArchiveInputs& inputs, DeviceLibrary& library) {
  return Archiver(inputs, library).Run();
}

// An unreadable manifest is never all intact, even with an empty file list.
bool VerifyOutcome::AllIntact() const {
  return readable &&
         std::all_of(files.begin(), files.end(), [](const VerifiedFile& f) { return f.intact; });
}

VerifyOutcome VerifyArchive(const std::string& folder, DeviceLibrary& library) {
  VerifyOutcome outcome;
  const std::string manifestPath = PathInFolder(folder, kManifestName);
  // At most 16u << 20 = 16,777,216 bytes are read of the manifest, and later of the checksums
  // file.
  const WholeFileRead manifestRead = ReadWholeFile(manifestPath, 16u << 20);
  if (manifestRead.status != ReadStatus::kRead) {
    outcome.message = "Não foi possível ler o manifesto " + manifestPath +
                      (manifestRead.reason.empty() ? "" : " (" + manifestRead.reason + ")") +
                      ". Esta pasta não é um arquivo do VIZOD-U ou o manifesto se perdeu.";
    return outcome;
  }
  const std::optional<std::vector<ArchivedFile>> files = ManifestFiles(manifestRead.bytes);
  if (!files) {
    outcome.message = "O manifesto " + manifestPath +
                      " foi alterado ou não é um manifesto do VIZOD-U: o arquivo não pode ser "
                      "conferido.";
    return outcome;
  }
  outcome.readable = true;
  // The manifest does not list itself or the checksums file, so both are counted as listed here
  // and are not reported as unlisted.
  std::set<std::string> listed{kManifestName, kChecksumsName};
  for (const ArchivedFile& expected : *files) {
    VerifiedFile file = VerifyOne(folder, expected);
    listed.insert(expected.name);
    // Only top-level dumps are re-read by the library. The size test keeps a bare ".MF" from
    // counting. A dump the library refuses stops being intact, whatever its hash says.
    const bool mf = expected.name.size() > 3 && expected.name.ends_with(".MF") &&
                    expected.name.find('/') == std::string::npos;
    const bool mfd =
        expected.name.ends_with(".MFD") && expected.name.find('/') == std::string::npos;
    if (file.intact && (mf || mfd)) {
      DeviceInfo info;
      const std::string path = PathInFolder(folder, NativeName(expected.name));
      const int16_t result =
          library.ExtrairInformacoesECF(path.c_str(), info.data(), DeviceInfo::kSize, 0);
      if (result == Code(mf ? MemoryKind::kMf : MemoryKind::kMfd)) {
        file.detail += ", assinatura da impressora válida";
      } else {
        file.intact = false;
        file.detail = "recusado pela biblioteca do ECF: " + DeviceResultMessage(result);
      }
    }
    outcome.files.push_back(std::move(file));
  }
  // The manifest is proven by the checksums file, and that file by the manifest it must repeat.
  ArchiveManifest expected;
  expected.files = *files;
  VerifiedFile manifest;
  manifest.name = kManifestName;
  Sha256 manifestHash;
  manifestHash.Add(manifestRead.bytes);
  // The manifest's size and hash come from the bytes just read, added last as Write added them
  // before writing the checksums file.
  expected.files.push_back(
      ArchivedFile{kManifestName, manifestRead.bytes.size(), manifestHash.HexDigest()});
  const WholeFileRead sums = ReadWholeFile(PathInFolder(folder, kChecksumsName), 16u << 20);
  VerifiedFile checksums;
  checksums.name = kChecksumsName;
  if (sums.status != ReadStatus::kRead) {
    checksums.detail = "ausente ou ilegível";
    manifest.detail = "não pode ser conferido sem " + std::string(kChecksumsName);
  } else {
    // The checksums text is rebuilt exactly as Write built it; the file passes only when it is
    // byte for byte the same.
    const std::string wanted = ChecksumsText(expected);
    const std::string manifestLine = expected.files.back().sha256 + "  " + kManifestName + "\n";
    // The manifest passes when its own "hash  name" line is found in the checksums file. So it can
    // be intact while other lines of that file differ.
    const bool manifestIntact = sums.bytes.find(manifestLine) != std::string::npos;
    manifest.intact = manifestIntact;
    manifest.detail = manifestIntact ? "íntegro" : "alterado: o resumo SHA-256 não confere";
    checksums.intact = sums.bytes == wanted;
    checksums.detail = checksums.intact
                           ? "íntegro"
                           : (manifestIntact ? "alterado" : "não confere com o manifesto");
  }
  outcome.files.push_back(std::move(manifest));
  outcome.files.push_back(std::move(checksums));
  // Files the manifest does not name are reported as not intact.
  for (const std::string& name : UnlistedFiles(folder, listed))
    outcome.files.push_back(VerifiedFile{name, false, "não consta do manifesto"});
  return outcome;
}

}  // namespace vizod
