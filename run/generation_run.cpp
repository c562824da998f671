#include "run/generation_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "account/report_files.h"
#include "base/date_text.h"
#include "base/errors.h"
#include "base/file_names.h"
#include "base/folders.h"
#include "base/text.h"
#include "base/whole_file.h"
#include "convert/cotepe_to_rps.h"
#include "convert/field_helpers.h"
#include "device/device_result.h"
#include "device/short_date.h"
#include "run/period_check.h"
#include "run/run_batches.h"
#include "run/run_messages.h"

namespace vizod {

namespace {

constexpr std::size_t kPathBufferSize = 512;
// Options 4, 8 and 16 of the COTEPE operation.
constexpr int32_t kCotepeOptions = 28;
// The report's verdict when the period had no service item and no batch was written.
constexpr const char* kNoBatchWrittenVerdict =
    "Nenhum arquivo RPS gravado: o período não tem item de serviço.";

// A dump path as the library sees it: 512 bytes it may fill, plus one zero byte of our own so
// that reading it back never runs past the end even when the library fills all 512.
class PathBuffer {
 public:
  char* data() { return bytes_.data(); }
  const char* c_str() const { return bytes_.data(); }
  static constexpr int32_t capacity() { return kPathBufferSize; }
  void Assign(std::string_view text) { text.copy(bytes_.data(), kPathBufferSize - 1); }

 private:
  std::array<char, kPathBufferSize + 1> bytes_{};
};

// A user number whose IM field would lie outside the record counts as a printer without IM.
std::string ImText(const DeviceInfo& deviceInfo) {
  const std::optional<std::string> im = deviceInfo.UserIm(deviceInfo.CurrentUser());
  return im ? Trim(*im) : std::string();
}

// The IM of every user of the printer that has one, by its number in the MF.
std::map<int, std::string> UserIms(const DeviceInfo& deviceInfo) {
  std::map<int, std::string> ims;
  for (int user = 0;; ++user) {
    const std::optional<std::string> im = deviceInfo.UserIm(user);
    if (!im) break;
    if (!Trim(*im).empty()) ims[user] = Trim(*im);
  }
  return ims;
}

bool Requested(const RunCancellation* cancellation) {
  return cancellation != nullptr && cancellation->Requested();
}

// While it lives, a thread of its own watches the library's operation that blocks the run's
// thread: it tells the user whenever a capture's percentage changes, and asks the library to stop
// while a stop is requested. It asks again at every look, since an operation that starts forgets
// a request made before it.
class OperationWatch {
 public:
  OperationWatch(DeviceLibrary& library, RunUi& ui, const RunCancellation* cancellation,
                 bool showsProgress)
      : library_(library),
        ui_(ui),
        cancellation_(cancellation),
        showsProgress_(showsProgress),
        thread_([this] { Watch(); }) {}
  ~OperationWatch() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (lastShown_ != RunUi::kProgressUnknown) ui_.ShowProgress(RunUi::kProgressUnknown);
  }
  OperationWatch(const OperationWatch&) = delete;
  OperationWatch& operator=(const OperationWatch&) = delete;

 private:
  static constexpr std::chrono::milliseconds kInterval{100};

  void Watch() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kInterval, [this] { return ended_; })) {
      if (Requested(cancellation_)) library_.CancelOperation();
      if (!showsProgress_) continue;
      const std::optional<DeviceLibrary::CaptureProgress> progress = library_.CaptureProgressNow();
      if (!progress || progress->total <= 0) continue;
      const int percent = static_cast<int>(
          std::clamp<int64_t>(int64_t{progress->done} * 100 / progress->total, 0, 100));
      if (percent == lastShown_) continue;
      lastShown_ = percent;
      ui_.ShowProgress(percent);
    }
  }

  DeviceLibrary& library_;
  RunUi& ui_;
  const RunCancellation* cancellation_;
  const bool showsProgress_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool ended_ = false;
  int lastShown_ = RunUi::kProgressUnknown;
  std::thread thread_;  // last: starts once the rest is ready
};

// A call of the library under an OperationWatch; a run that cannot be stopped and shows no
// progress needs no watch.
template <class Call>
auto Watched(DeviceLibrary& library, RunUi& ui, const RunCancellation* cancellation,
             bool showsProgress, Call call) {
  std::optional<OperationWatch> watch;
  if (cancellation != nullptr || showsProgress)
    watch.emplace(library, ui, cancellation, showsProgress);
  return call();
}

// How a step of the run ended: done, stopped with a message shown, or stopped at the user's
// request, without one.
enum class Step { kDone, kFailed, kAborted };

// Whether the printer answered. A printer that did not is reported with the capture's failure
// that follows, in one message.
Step ReportDetection(DeviceLibrary& library, RunUi& ui, const RunCancellation* cancellation,
                     bool& detected) {
  int16_t port = 0;
  int32_t speed = 0;
  DeviceInfo identification;  // the run's own record, not the program-wide one
  detected = Watched(library, ui, cancellation, false, [&] {
    return library.DetectarECF(0, &port, &speed) != 0 &&
           library.ConectarECF(0, identification.data(), DeviceInfo::kSize) != 0;
  });
  if (Requested(cancellation)) return Step::kAborted;
  if (!detected) return Step::kDone;
  const bool goOn = ui.ConfirmDetection(
      IdentificationMessage(identification, port, speed, library.DetectedPort()));
  return goOn && !Requested(cancellation) ? Step::kDone : Step::kAborted;
}

// A dump captured is kept in `captured` as soon as the library has written it, so that a run
// stopped later still knows what to remove.
Step CaptureDump(DeviceLibrary& library, bool mf, bool detected, PathBuffer& path, RunUi& ui,
                 const RunCancellation* cancellation, std::vector<std::string>& captured) {
  const int16_t result = Watched(library, ui, cancellation, true, [&] {
    return library.CapturarDispositivo(Code(mf ? MemoryKind::kMf : MemoryKind::kMfd), 0,
                                       path.data(), PathBuffer::capacity(), 0, 0, 0);
  });
  if (result == Code(DeviceResult::kOk) && path.c_str()[0] != '\0')
    captured.emplace_back(path.c_str());
  if (Requested(cancellation)) return Step::kAborted;
  if (result == Code(DeviceResult::kOk)) return Step::kDone;
  ui.ShowError(CaptureFailureMessage(mf, result, library.LastFailureReason(), detected));
  return Step::kFailed;
}

// The end of a stopped run: the dumps it captured go, and their folder when they leave it empty.
// A file that cannot be removed is named in the outcome.
RunOutcome Aborted(const std::vector<std::string>& captured) {
  RunOutcome outcome;
  outcome.end = RunOutcome::End::kAborted;
  for (const std::string& dump : captured) {
    const std::filesystem::path path = PathFromUtf8(dump);
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error) {
      (outcome.capturedDumps.mf.empty() ? outcome.capturedDumps.mf : outcome.capturedDumps.mfd) =
          dump;
      continue;
    }
    // Only an empty folder is removed; one that still holds anything stays, and that is no
    // failure.
    std::filesystem::remove(path.parent_path(), error);
  }
  return outcome;
}

bool TakeTypedPath(const std::string& typed, bool mf, PathBuffer& path, RunUi& ui) {
  if (typed.empty()) {
    ui.ShowError(NoDumpChosenMessage(mf, ui.dumpNaming()));
    return false;
  }
  // Cutting a long path would hand the library a different file; refuse it instead.
  if (typed.size() > kPathBufferSize - 1) {
    ui.ShowError(TypedPathTooLongMessage(mf));
    return false;
  }
  path.Assign(typed);
  return true;
}

Step ReadDump(DeviceLibrary& library, bool mf, bool captured, const PathBuffer& path,
              DeviceInfo& deviceInfo, RunUi& ui, const RunCancellation* cancellation) {
  const int16_t result = Watched(library, ui, cancellation, false, [&] {
    return library.ExtrairInformacoesECF(path.c_str(), deviceInfo.data(), DeviceInfo::kSize, 0);
  });
  if (Requested(cancellation)) return Step::kAborted;
  if (result == Code(mf ? MemoryKind::kMf : MemoryKind::kMfd)) return Step::kDone;
  // Asked at once, before any other call of the library's can replace the reason.
  const std::optional<std::string> reason = library.LastFailureReason();
  ui.ShowError(ReadFailureMessage(mf, captured, result, path.c_str(), ui.dumpNaming(), reason));
  return Step::kFailed;
}

// A file the prefeitura would reject is a failure of the run, though the file stays.
void ReportCompletion(RunUi& ui, const RunOutcome& outcome) {
  const std::string withDumps =
      CompletionSummary(outcome.rpsPath, outcome.conversion, outcome.capturedDumps);
  std::string text = CompletionSummary(outcome.rpsPath, outcome.conversion, {});
  // Everything of the period went elsewhere, or had gone before: no batch to send.
  if (outcome.conversion.files.empty() && !outcome.notes.empty()) {
    text = NothingNewMessage(outcome.conversion);
  }
  // The report's lines follow the check's verdict; the captured dumps stay last.
  const std::string dumps =
      withDumps.substr(CompletionSummary(outcome.rpsPath, outcome.conversion, {}).size());
  if (!outcome.replaced.empty()) text += "\r\n\r\n" + ReplacedText(outcome.replaced);
  for (const std::string& note : outcome.notes) text += "\r\n\r\n" + note;
  if (!outcome.reconciliation.empty()) text += "\r\n\r\n" + outcome.reconciliation;
  if (!outcome.reportPath.empty()) {
    text += "\r\nRelatório: " + outcome.reportPath;
    ui.OfferReport(outcome.reportPath);
  }
  if (outcome.demonstrationKey) text += std::string("\r\n\r\n") + kDemonstrationKeyLine;
  ui.ShowCompletion(text + dumps, outcome.conversion.check.Accepted(), outcome.outputFolder);
}

std::vector<std::string> BatchPaths(const ConversionOutcome& conversion) {
  std::vector<std::string> paths;
  for (const RpsFileWritten& file : conversion.files) paths.push_back(file.path);
  return paths;
}

// The period's account, made while the COTEPE file is still there. A report that cannot be
// written does not undo the batch: the completion says why it is missing.
void WriteReport(const RunInputs& inputs, const std::string& cotepePath, const std::string& im,
                 const std::string& folder, const std::string& serial, RunOutcome& outcome) {
  if (!inputs.writeReport) return;
  try {
    const std::string verdict = outcome.conversion.emptyBatchOmitted
                                    ? std::string(kNoBatchWrittenVerdict)
                                    : FormatCheckSummary(outcome.conversion.check);
    const RunReport report = WriteRunReport(cotepePath, BatchPaths(outcome.conversion), im,
                                            inputs.today, verdict, folder, serial);
    outcome.reportPath = report.files.html;
    outcome.reconciliation = report.verdict;
  } catch (const UserError& error) {
    outcome.reconciliation = std::string("Relatório não gerado: ") + error.what();
  }
}

bool IsExistingFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(PathFromUtf8(path), error);
}

// Why no file can be made in `folder`, when none can: a hidden file is made there and removed.
std::optional<std::string> WhyFolderRefusesFiles(const std::string& folder) {
  try {
    const WholeFileWriter probe(PathInFolder(folder, ".vizod-u-teste-de-gravacao"));
  } catch (const FileError& error) {
    return error.reason();
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return std::filesystem::equivalent(PathFromUtf8(a), PathFromUtf8(b), error) && !error;
}

// An output named like one of the dumps would overwrite, and then delete, the run's own input.
bool OutputsAvoidDumps(const std::string& cotepePath, const std::string& rpsPath,
                       const PathBuffer& mfPath, const PathBuffer& mfdPath, RunUi& ui) {
  for (const std::string* output : {&cotepePath, &rpsPath}) {
    for (const bool mf : {true, false}) {
      if (!SameFile(*output, (mf ? mfPath : mfdPath).c_str())) continue;
      ui.ShowError(OutputIsDumpMessage(*output, mf));
      return false;
    }
  }
  return true;
}

// The end of a run that the user called off before anything was written: the dumps captured so
// far stay, and the outcome names them, for the window to offer them.
RunOutcome Cancelled(const std::vector<std::string>& captured, const std::string& folder) {
  RunOutcome cancelled;
  cancelled.end = RunOutcome::End::kCancelled;
  cancelled.outputFolder = folder;
  if (captured.size() == 2) cancelled.capturedDumps = {captured[0], captured[1]};
  return cancelled;
}

// The output folder, asked of the user: an outcome when the run ends there.
std::optional<RunOutcome> ChooseOutputFolder(const RunInputs& inputs, RunUi& ui,
                                             const RunCancellation* cancellation,
                                             const std::vector<std::string>& captured,
                                             std::string& folder) {
  if (Requested(cancellation)) return Aborted(captured);
  folder = ui.SelectFolder(kOutputFolderTitle, inputs.outputFolder, true);
  if (Requested(cancellation)) return Aborted(captured);
  if (folder.empty()) return Cancelled(captured, "");
  // The files go into this folder or nowhere: a name the chooser could not resolve must not
  // turn into another folder (the current one, or the root).
  if (!IsExistingFolder(folder)) {
    ui.ShowError(OutputFolderMissingMessage(folder));
    return RunOutcome{};
  }
  // Found out now, before a capture or a conversion that would end in a file it cannot write.
  if (const std::optional<std::string> reason = WhyFolderRefusesFiles(folder)) {
    ui.ShowError(UnwritableFolderMessage(folder, *reason));
    return RunOutcome{};
  }
  return std::nullopt;
}

}  // namespace

RunOutcome GenerationRun(const RunInputs& inputs, DeviceLibrary& library, DeviceInfo& deviceInfo,
                         RunUi& ui, const RunCancellation* cancellation) {
  const RunOutcome stopped;
  // The dumps this run captured, in the library's folder, until the run ends.
  std::vector<std::string> captured;
  // Every step that ends with kAborted, and every check between steps, ends the run here.
  const auto aborted = [&] { return Aborted(captured); };
  const auto requested = [&] { return Requested(cancellation); };

  // Refused before anything is captured or asked: a capture of the printer takes a while.
  if (const std::optional<std::string> refusal =
          PeriodRefusal(inputs.start, inputs.end, inputs.today)) {
    ui.ShowError(*refusal);
    return stopped;
  }
  if (requested()) return aborted();

  std::string folder;
  if (inputs.automatic) {
    if (std::optional<RunOutcome> end = ChooseOutputFolder(inputs, ui, cancellation, {}, folder))
      return *end;
  }

  PathBuffer mfPath, mfdPath;
  if (inputs.automatic) {
    ui.ShowStage(RunStage::kDetecting);
    bool detected = false;
    if (ReportDetection(library, ui, cancellation, detected) == Step::kAborted) return aborted();
    for (const bool mf : {true, false}) {
      if (requested()) return aborted();
      ui.ShowStage(mf ? RunStage::kCapturingMf : RunStage::kCapturingMfd);
      const Step step =
          CaptureDump(library, mf, detected, mf ? mfPath : mfdPath, ui, cancellation, captured);
      if (step == Step::kAborted) return aborted();
      if (step == Step::kFailed) return stopped;
    }
  } else {
    if (!TakeTypedPath(inputs.mfPath, true, mfPath, ui)) return stopped;
    if (!TakeTypedPath(inputs.mfdPath, false, mfdPath, ui)) return stopped;
  }

  const auto read = [&](bool mf) {
    if (requested()) return Step::kAborted;
    return ReadDump(library, mf, inputs.automatic, mf ? mfPath : mfdPath, deviceInfo, ui,
                    cancellation);
  };
  if (const Step step = read(true); step != Step::kDone)
    return step == Step::kAborted ? aborted() : stopped;
  const ImField im = ImForHeader(ImText(deviceInfo));
  if (im.problem == ImProblem::kEmpty) {
    ui.ShowError(NoImMessage(Trim(deviceInfo.SerialNumber())));
    return stopped;
  }
  if (im.problem != ImProblem::kNone) {
    ui.ShowError(InvalidImMessage(ImText(deviceInfo), im.problem));
    return stopped;
  }
  const std::string mfSerial = Trim(deviceInfo.SerialNumber());
  if (const Step step = read(false); step != Step::kDone)
    return step == Step::kAborted ? aborted() : stopped;
  // Named here with both serials: the library's own refusal, later, names neither.
  const std::string mfdSerial = Trim(deviceInfo.SerialNumber());
  if (!mfSerial.empty() && !mfdSerial.empty() && mfSerial != mfdSerial) {
    ui.ShowError(DifferentPrintersMessage(mfSerial, mfdSerial));
    return stopped;
  }
  // The MF is read a third time on purpose: the library refills DeviceInfo at each read, and the
  // rest of the run (the serial, the IM of the conversion) and the window after it want the MF's
  // information, which the MFD's read has just replaced.
  if (const Step step = read(true); step != Step::kDone)
    return step == Step::kAborted ? aborted() : stopped;

  // The serial comes out of a dump file and ends up in file names: refuse anything that could
  // leave the chosen folder or that a file name cannot hold, before asking for the folder.
  const std::string serial = Trim(deviceInfo.SerialNumber());
  if (!SerialFitsFileName(serial)) {
    ui.ShowError(InvalidSerialMessage(serial));
    return stopped;
  }

  if (!inputs.automatic) {
    if (std::optional<RunOutcome> end =
            ChooseOutputFolder(inputs, ui, cancellation, captured, folder))
      return *end;
  }
  // The COTEPE file is the run's own intermediate file: it never goes among the user's files,
  // and it goes when the run ends, whatever the end.
  const PrivateTemporaryFolder cotepeFolder;
  const std::string cotepePath = PathInFolder(cotepeFolder.path(), "TDM" + serial + ".TXT");
  const std::string rpsPath =
      PathInFolder(folder, "RPS_" + serial + "_" + CompactDateText(inputs.start) + "_" +
                               CompactDateText(inputs.end) + ".TXT");

  if (!OutputsAvoidDumps(cotepePath, rpsPath, mfPath, mfdPath, ui)) return stopped;

  const BatchFilesInFolder filesInFolder;
  const EarlierBatches& earlier =
      inputs.earlierBatches != nullptr ? *inputs.earlierBatches : filesInFolder;
  const std::vector<EarlierBatchFile> replaced = earlier.ReplacedBy(rpsPath);
  if (!replaced.empty()) {
    if (requested()) return aborted();
    const bool replace = ui.ConfirmReplace(ReplaceQuestion(replaced));
    if (requested()) return aborted();
    if (!replace) return Cancelled(captured, folder);
  }

  ui.ShowStage(RunStage::kGeneratingCotepe);
  const int16_t result = Watched(library, ui, cancellation, false, [&] {
    return library.ArquivoEletronicoCOTEPE(mfPath.c_str(), mfdPath.c_str(), cotepePath.c_str(),
                                           FormatShortDate(inputs.start).c_str(),
                                           FormatShortDate(inputs.end).c_str(), kCotepeOptions);
  });
  // Asked at once, on the thread of the operation, before another call replaces the answer.
  const bool demonstrationKey = library.TrustsDemonstrationKey();
  if (requested()) return aborted();
  RunOutcome outcome;
  outcome.outputFolder = folder;
  outcome.demonstrationKey = demonstrationKey;
  if (result == Code(DeviceResult::kOk)) {
    ui.ShowStage(RunStage::kConverting);
    BatchesRequest request;
    request.cotepePath = cotepePath;
    request.rpsPath = rpsPath;
    request.serial = serial;
    request.userIms = UserIms(deviceInfo);
    request.options.discountEnabled = inputs.discountEnabled;
    request.options.today = inputs.today;
    request.options.omitEmptyBatch = true;
    // The last moment a stop leaves nothing among the user's files.
    request.options.abandonBeforeCommit = [&] { return requested(); };
    request.choices = inputs.registerChoices;
    request.atStep = inputs.atBatchStep;
    BatchesOutcome batches = WriteRunBatches(request, ui);
    if (batches.end == BatchesOutcome::End::kAbandoned) return aborted();
    if (batches.end == BatchesOutcome::End::kStopped) {
      ui.ShowError(batches.refusal);
      return stopped;
    }
    outcome.conversion = std::move(batches.conversion);
    outcome.notes = std::move(batches.notes);
    outcome.end = RunOutcome::End::kWritten;
    if (!outcome.conversion.emptyBatchOmitted) {
      outcome.rpsPath =
          outcome.conversion.files.empty() ? rpsPath : outcome.conversion.files.front().path;
      outcome.replaced = replaced;
    }
    if (inputs.automatic) outcome.capturedDumps = {mfPath.c_str(), mfdPath.c_str()};
    WriteReport(inputs, cotepePath, batches.ims.empty() ? im.digits : batches.ims.front(), folder,
                serial, outcome);
    ReportCompletion(ui, outcome);
  } else {
    // Asked at once, before any other call of the library's can replace the reason.
    const std::optional<std::string> reason = library.LastFailureReason();
    ui.ShowError(CotepeFailureMessage(result, reason, folder));
  }
  return outcome;
}

}  // namespace vizod
