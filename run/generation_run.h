#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/folders.h"
#include "convert/cotepe_to_rps.h"
#include "convert/rps_check.h"
#include "device/device_info.h"
#include "device/device_library.h"
#include "run/earlier_batches.h"
#include "run/run_batches.h"
#include "run/run_cancellation.h"
#include "run/run_messages.h"
#include "run/run_questions.h"
#include "run/run_stage.h"

namespace vizod {

// What the run reads from the window (or the command line) when it starts.
struct RunInputs {
  std::chrono::year_month_day start;  // dtpDataIniMFD
  std::chrono::year_month_day end;    // dtpDataFinMFD
  bool automatic = false;             // rbAutomatico selected
  std::string mfPath;                 // txtCaminhoBinMF, native 8-bit path
  std::string mfdPath;                // txtCaminhoBinMFD
  bool discountEnabled = true;        // DescontoHabilitado ticked
  // Where the output folder chooser opens.
  std::string outputFolder = kRootFolder;
  // Whether the run also writes the period's report (RELATORIO_...html and .csv) beside the batch.
  bool writeReport = true;
  // The day the period and the check of the written file judge dates against.
  std::chrono::year_month_day today = LocalToday();
  // What tells the run of an earlier batch that the new one would replace; none: the files of
  // the output folder (BatchFilesInFolder).
  const EarlierBatches* earlierBatches = nullptr;
  // The register of RPS, the provider's regime and what the user said of earlier batches.
  RegisterChoices registerChoices;
  // For the tests of what a crash leaves (BatchesRequest::atStep).
  std::function<void(BatchesRequest::Step)> atBatchStep = nullptr;
};

// The run's modal messages and its folder chooser. Texts are UTF-8.
class RunUi : public RunQuestions {
 public:
  virtual ~RunUi() = default;
  // The run starts a stage; a user interface that shows no progress ignores it.
  virtual void ShowStage(RunStage /*stage*/) {}
  // How far a capture has got, 0 to 100, when the device library can tell (called from a
  // thread of the run's own); kProgressUnknown when it cannot, or when the capture has ended.
  static constexpr int kProgressUnknown = -1;
  virtual void ShowProgress(int /*percent*/) {}
  // Plain message: captioned with the application title, no icon, one "OK" button.
  virtual void ShowPlain(const std::string& text) = 0;
  // A failure of the device library, shown as a plain message in the window; a console sends
  // it where failures go.
  virtual void ShowPlainFailure(const std::string& text) { ShowPlain(text); }
  // A failure of the run: captioned "Erro", error icon, one "OK" button.
  virtual void ShowError(const std::string& text) = 0;
  // System message box captioned "Detecção Automática"; error icon when `failure`.
  virtual void ShowDetection(const std::string& text, bool failure) = 0;
  // The detection box of a printer that answered, before the capture: a window offers "OK" and
  // "Cancelar" (Esc), and false stops the run there. By default the box, and the run goes on.
  virtual bool ConfirmDetection(const std::string& text) {
    ShowDetection(text, false);
    return true;
  }
  // The message after the RPS file is written: `text` is the completion summary, `accepted`
  // whether the prefeitura would take the file, `folder` the folder the files went to (a window
  // may offer to open it, beside further buttons of its own). A window captions it "Concluído"
  // when accepted and "Atenção" otherwise; by default a plain message when accepted, the error
  // dialog otherwise.
  virtual void ShowCompletion(const std::string& text, bool accepted,
                              const std::string& /*folder*/) {
    if (accepted) {
      ShowPlain(text);
    } else {
      ShowError(text);
    }
  }
  // The run wrote the period's report at `htmlPath`, before it shows the completion: a window may
  // offer to open it ("Ver relatório").
  virtual void OfferReport(const std::string& /*htmlPath*/) {}
  // Asked before the new batch replaces the files of an earlier run (`text` says which): a
  // window offers "Substituir" and "Cancelar". True replaces them. A user interface that asks
  // nothing replaces them, as the command line does: its user named the folder.
  virtual bool ConfirmReplace(const std::string& /*text*/) { return true; }
  // How the user named the dumps, which the advice of the run's messages follows.
  virtual DumpNaming dumpNaming() const { return DumpNaming::kWindowField; }
  // The folder chooser; the empty text when the user cancelled.
  virtual std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                                   bool allowNewFolder) = 0;
};

// How a run ended. Every end but a written file has told the user why in a message.
struct RunOutcome {
  enum class End {
    kStopped,    // a message said why: period, device library, IM, serial
    kCancelled,  // no output folder was chosen, or an earlier batch was not to be replaced
    kWritten,    // the RPS file is written; `conversion` says what it holds
    kAborted,    // stopped at the user's request (RunCancellation), without a message
  };
  End end = End::kStopped;
  std::string rpsPath;
  // The folder the user chose for the output, when the run got that far.
  std::string outputFolder;
  // Where an automatic run left the dumps it captured; empty in manual mode. After a stop, the
  // captured dumps that could not be removed. After a cancel, the dumps captured before it.
  CapturedDumps capturedDumps;
  // The files of an earlier batch that the new one replaced.
  std::vector<EarlierBatchFile> replaced;
  ConversionOutcome conversion;
  // The device library trusted the dumps under the demonstration key (no settings file).
  bool demonstrationKey = false;
  // What the completion told beside the counts: the IMs, RPS sent before, re-issue and
  // cancellation files, the regime's rule (WriteRunBatches).
  std::vector<std::string> notes;
  // The report beside the batch (empty when none was written) and the reconciliation verdict.
  std::string reportPath;
  std::string reconciliation;

  // The RPS file is written and the prefeitura would accept it.
  bool Succeeded() const { return end == End::kWritten && conversion.check.Accepted(); }
};

// The generation run behind the Generate button. In automatic mode the output folder is asked
// before the printer is detected, so that the capture then runs to its end unattended; in manual
// mode once the dumps are read. Failures of the device library become
// messages; errors of the conversion (and a missing device library) leave as UserError. After a
// conversion the run shows the completion summary (CompletionSummary) through
// RunUi::ShowCompletion, marked accepted when the prefeitura would accept the file.
//
// A request in `cancellation` stops the run at once: the library is asked to stop the operation
// under way (a library that cannot goes on to the operation's end), and the run then shows
// nothing more, removes the dumps it captured (and their folder, when that is left empty) and
// writes no batch nor report; the end is kAborted. A request that comes once the batch is written
// is too late: the run ends as if none had come.
RunOutcome GenerationRun(const RunInputs& inputs, DeviceLibrary& library, DeviceInfo& deviceInfo,
                         RunUi& ui, const RunCancellation* cancellation = nullptr);

}  // namespace vizod
