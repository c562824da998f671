#include "ui/main_window_logic.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "base/date_text.h"
#include "base/folders.h"
#include "base/ini_file.h"
#include "base/parse.h"
#include "base/text.h"
#include "run/run_messages.h"
#include "ui/settings_folder.h"
#include "ui/window_texts.h"

namespace vizod {

namespace {

constexpr const char* kSaoPaulo = "SP";
// In "RPS.INI" / "PATH", beside the dumps' folder ("Binarios").
constexpr const char* kOutputFolderKey = "Saida";
// In "RPS.INI": the serial of the printer of the last batch, and for each printer's serial the
// last day of the last period generated for it (YYYY-MM-DD).
constexpr const char* kLastPrinterSection = "ECF";
constexpr const char* kLastPrinterKey = "Ultimo";
constexpr const char* kPeriodsSection = "Periodos";
// In "RPS.INI" / "CONFIG": the mode of the last session.
constexpr const char* kModeKey = "Modo";
constexpr const char* kManualMode = "Manual";
constexpr const char* kAutomaticMode = "Automatico";

// The settings files hold Windows-1252 text; the window shows UTF-8.
std::string ReadSetting(const std::string& iniPath, const char* section, const char* key,
                        const std::string& defaultValue) {
  return Windows1252ToUtf8(ReadIniString(iniPath, section, key, Utf8ToWindows1252(defaultValue)));
}

void WriteSetting(const std::string& iniPath, const char* section, const char* key,
                  const std::string& value) {
  WriteIniString(iniPath, section, key, Utf8ToWindows1252(value));
}

// The run's user interface on the run's thread: each dialog waits for the window's thread to
// show it; stages and progress only queue what the status bar shows. `running` is the logic's
// own flag, read on the window's thread only.
class WorkerRunUi : public RunUi {
 public:
  WorkerRunUi(RunUi& windowUi, WindowThread& windowThread, MainWindowView& view,
              const bool& running)
      : windowUi_(windowUi), windowThread_(windowThread), view_(view), running_(running) {}

  void ShowStage(RunStage stage) override {
    {
      std::lock_guard lock(stageMutex_);
      stage_ = stage;
      stageStart_ = std::chrono::steady_clock::now();
    }
    MainWindowView& view = view_;
    windowThread_.Post([&view, stage] { view.ShowStatus(StageText(stage)); });
  }
  // A report queued behind the run's end would set the panel going again: it is dropped. It
  // comes from a thread that watches the capture, hence the lock on the stage.
  void ShowProgress(int percent) override {
    std::string status;
    if (percent >= 0) {
      std::lock_guard lock(stageMutex_);
      const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - stageStart_;
      status = CaptureStatusText(StageText(stage_), percent, elapsed.count());
    }
    MainWindowView& view = view_;
    const bool& running = running_;
    windowThread_.Post([&view, &running, percent, status] {
      if (!running) return;
      view.ShowProgress(percent);
      if (!status.empty()) view.ShowStatus(status);
    });
  }
  void ShowPlain(const std::string& text) override {
    OnWindowThread([&] { windowUi_.ShowPlain(text); });
  }
  void ShowError(const std::string& text) override {
    OnWindowThread([&] { windowUi_.ShowError(text); });
  }
  void ShowDetection(const std::string& text, bool failure) override {
    OnWindowThread([&] { windowUi_.ShowDetection(text, failure); });
  }
  bool ConfirmDetection(const std::string& text) override {
    bool goOn = false;
    OnWindowThread([&] { goOn = windowUi_.ConfirmDetection(text); });
    return goOn;
  }
  void ShowCompletion(const std::string& text, bool accepted, const std::string& folder) override {
    OnWindowThread([&] { windowUi_.ShowCompletion(text, accepted, folder); });
  }
  void OfferReport(const std::string& htmlPath) override {
    OnWindowThread([&] { windowUi_.OfferReport(htmlPath); });
  }
  bool ConfirmReplace(const std::string& text) override {
    bool replace = false;
    OnWindowThread([&] { replace = windowUi_.ConfirmReplace(text); });
    return replace;
  }
  std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                           bool allowNewFolder) override {
    std::string folder;
    OnWindowThread([&] { folder = windowUi_.SelectFolder(title, initialFolder, allowNewFolder); });
    return folder;
  }

 private:
  // A dialog's failure belongs to the run: it leaves the run as it would have on one thread.
  template <class Task>
  void OnWindowThread(Task&& task) {
    std::exception_ptr failure;
    windowThread_.Call([&] {
      try {
        task();
      } catch (...) {
        failure = std::current_exception();
      }
    });
    if (failure) std::rethrow_exception(failure);
  }

  RunUi& windowUi_;
  WindowThread& windowThread_;
  MainWindowView& view_;
  const bool& running_;
  std::mutex stageMutex_;
  RunStage stage_ = RunStage::kDetecting;
  std::chrono::steady_clock::time_point stageStart_ = std::chrono::steady_clock::now();
};

// "Geração cancelada.", naming the captured dumps the stop could not remove.
std::string AbortedRunStatus(const RunOutcome& outcome) {
  std::string text = kRunCancelled;
  for (const std::string* dump : {&outcome.capturedDumps.mf, &outcome.capturedDumps.mfd}) {
    if (!dump->empty()) text += " Não foi possível remover " + *dump + ".";
  }
  return text;
}

}  // namespace

std::string FirstStepText(bool automatic, bool dumpsNamed) {
  if (automatic)
    return "Primeiro passo: ligue o ECF e conecte o cabo; depois confira o período e clique em "
           "\"Gera Arquivo de lote RPS\".";
  if (!dumpsNamed)
    return "Primeiro passo: escolha os binários da MF e da MFD com os botões \"...\"; depois "
           "confira o período e clique em \"Gera Arquivo de lote RPS\".";
  return "Confira o período e clique em \"Gera Arquivo de lote RPS\" (ou tecle Enter).";
}

void MainWindowLogic::ShowFirstStep() {
  if (running_) return;
  const bool dumpsNamed =
      !view_.DumpPath(MemoryKind::kMf).empty() && !view_.DumpPath(MemoryKind::kMfd).empty();
  view_.ShowStatus(FirstStepText(view_.AutomaticSelected(), dumpsNamed));
}

MainWindowLogic::MainWindowLogic(const std::string& programFolder, MainWindowView& view)
    : settingsFolder_(SettingsFolderFor(programFolder)), view_(view) {}

MainWindowLogic::~MainWindowLogic() {
  if (worker_.joinable()) worker_.join();
}

std::string MainWindowLogic::RpsIniPath() const {
  return settingsFolder_ + "RPS.INI";
}

std::string MainWindowLogic::GeradorIniPath() const {
  return settingsFolder_ + "gerador.ini";
}

void MainWindowLogic::Activate() {
  if (activated_) return;
  activated_ = true;
  std::optional<std::chrono::year_month_day> lastEnd;
  const std::string printer = ReadIniString(RpsIniPath(), kLastPrinterSection, kLastPrinterKey, "");
  if (!printer.empty())
    lastEnd = ParseIsoDate(ReadIniString(RpsIniPath(), kPeriodsSection, printer, ""));
  view_.SetPeriod(DefaultPeriod(view_.Today(), lastEnd));
  view_.FocusStartDate();
  const bool automatic = ReadIniString(RpsIniPath(), "CONFIG", kModeKey, "") == kAutomaticMode;
  view_.ShowMode(automatic);
  view_.EnableDumpFiles(!automatic);
  ShowFirstStep();
  // Last: the only step that writes, so that a failure leaves the window ready for use.
  municipality_ = ReadSetting(RpsIniPath(), "CONFIG", "DEFAULT", kSaoPaulo);
  if (municipality_ == kSaoPaulo) SelectSaoPaulo();
}

void MainWindowLogic::SelectManualMode() {
  view_.EnableDumpFiles(true);
  ShowFirstStep();
  RememberMode(false);
}

void MainWindowLogic::SelectAutomaticMode() {
  view_.EnableDumpFiles(false);
  ShowFirstStep();
  RememberMode(true);
}

void MainWindowLogic::RememberMode(bool automatic) {
  // The activation shows the mode it read: nothing to write then.
  const std::string mode = automatic ? kAutomaticMode : kManualMode;
  if (ReadIniString(RpsIniPath(), "CONFIG", kModeKey, kManualMode) == mode) return;
  WriteIniString(RpsIniPath(), "CONFIG", kModeKey, mode);
}

void MainWindowLogic::SelectSaoPaulo() {
  view_.ShowSaoPauloSelected();
  municipality_ = kSaoPaulo;
  WriteSetting(GeradorIniPath(), "Config", "DEFAULT", municipality_);
}

bool MainWindowLogic::ChooseDumpFile(MemoryKind kind,
                                     const std::function<DeviceLibrary&()>& library,
                                     WindowThread& windowThread) {
  if (running_) return false;
  const std::string folder = ReadSetting(RpsIniPath(), "PATH", "Binarios",
                                         Windows1252ToUtf8(Utf8ToWindows1252(HomeFolder())));
  const std::optional<std::string> chosen = view_.ChooseDumpFile(kind, folder);
  if (!chosen) return true;
  std::error_code error;
  if (!std::filesystem::is_regular_file(PathFromUtf8(*chosen), error)) {
    TakeDumpFile(kind, *chosen);
    return true;
  }
  DeviceLibrary& reader = library();
  if (worker_.joinable()) worker_.join();
  running_ = true;
  cancellation_.Reset();
  view_.ShowRunning(true);
  view_.ShowStatus(kReadingChosenDump);
  worker_ = std::thread([this, kind, path = *chosen, &reader, &windowThread] {
    std::exception_ptr failure;
    DumpRead read{kind, path, 0, {}};
    try {
      DeviceInfo info;
      read.result = reader.ExtrairInformacoesECF(path.c_str(), info.data(), DeviceInfo::kSize, 0);
      read.serial = Trim(info.SerialNumber());
    } catch (...) {
      failure = std::current_exception();
    }
    windowThread.Post([this, read, failure] { FinishDumpRead(read, failure); });
  });
  return true;
}

void MainWindowLogic::FinishDumpRead(const DumpRead& read, const std::exception_ptr& failure) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  ShowFirstStep();
  view_.ShowRunning(false);
  if (closePending_) {
    closePending_ = false;
    view_.CloseWindow();
    return;
  }
  if (failure) std::rethrow_exception(failure);
  // "Cancelar" during the read: the choice is dropped, as a cancelled dialog's.
  if (cancellation_.Requested()) return;
  const bool mf = read.kind == MemoryKind::kMf;
  if (read.result != Code(read.kind)) {
    view_.ShowWarning(ReadFailureMessage(mf, false, read.result, read.path));
    // The user went there for the dumps: the other one is likely beside it.
    WriteSetting(RpsIniPath(), "PATH", "Binarios", FolderPart(read.path));
    return;
  }
  const FieldDump& other = readDumps_[mf ? 1 : 0];
  const MemoryKind otherKind = mf ? MemoryKind::kMfd : MemoryKind::kMf;
  const bool otherPrinter = !read.serial.empty() && !other.serial.empty() &&
                            other.serial != read.serial && view_.DumpPath(otherKind) == other.path;
  TakeDumpFile(read.kind, read.path);
  readDumps_[mf ? 0 : 1] = FieldDump{view_.DumpPath(read.kind), read.serial};
  if (otherPrinter)
    view_.ShowWarning(mf ? DifferentPrintersMessage(read.serial, other.serial)
                         : DifferentPrintersMessage(other.serial, read.serial));
}

void MainWindowLogic::TakeDumpFile(MemoryKind kind, const std::string& path) {
  view_.SetDumpPath(kind, path);
  ShowFirstStep();
  WriteSetting(RpsIniPath(), "PATH", "Binarios", FolderPart(path));
}

RunInputs MainWindowLogic::GatherRunInputs() const {
  RunInputs inputs;
  inputs.start = view_.StartDate();
  inputs.end = view_.EndDate();
  inputs.automatic = view_.AutomaticSelected();
  inputs.mfPath = view_.DumpPath(MemoryKind::kMf);
  inputs.mfdPath = view_.DumpPath(MemoryKind::kMfd);
  inputs.discountEnabled = view_.DiscountEnabled();
  inputs.today = view_.Today();
  // The run writes into the folder: it is a native path, not a text of the window.
  inputs.outputFolder = Windows1252ToUtf8(
      ReadIniString(RpsIniPath(), "PATH", kOutputFolderKey, Utf8ToWindows1252(HomeFolder())));
  return inputs;
}

void MainWindowLogic::Generate(DeviceLibrary& library, RunUi& ui) {
  const RunInputs inputs = GatherRunInputs();
  const RunOutcome outcome = GenerationRun(inputs, library, deviceInfo_, ui);
  RememberRun(inputs, outcome);
  if (outcome.end == RunOutcome::End::kCancelled) OfferCapturedDumps(outcome.capturedDumps);
}

void MainWindowLogic::RememberRun(const RunInputs& inputs, const RunOutcome& outcome) {
  if (outcome.outputFolder.empty()) return;
  WriteIniString(RpsIniPath(), "PATH", kOutputFolderKey, Utf8ToWindows1252(outcome.outputFolder));
  if (!outcome.Succeeded()) return;
  // A serial that a settings key cannot hold is not remembered.
  const std::string printer = Trim(deviceInfo_.SerialNumber());
  if (printer.empty() || printer.find_first_of("=[];") != std::string::npos) return;
  WriteIniString(RpsIniPath(), kPeriodsSection, printer, IsoDateText(inputs.end));
  WriteIniString(RpsIniPath(), kLastPrinterSection, kLastPrinterKey, printer);
}

bool MainWindowLogic::StartGenerate(DeviceLibrary& library, RunUi& windowUi,
                                    WindowThread& windowThread) {
  if (running_) return false;
  // The controls belong to the window's thread: read them before the run leaves it.
  const RunInputs inputs = GatherRunInputs();
  if (worker_.joinable()) worker_.join();
  running_ = true;
  cancellation_.Reset();
  view_.ShowRunning(true);
  worker_ = std::thread([this, inputs, &library, &windowUi, &windowThread] {
    std::exception_ptr failure;
    RunOutcome outcome;
    try {
      WorkerRunUi ui(windowUi, windowThread, view_, running_);
      outcome = GenerationRun(inputs, library, deviceInfo_, ui, &cancellation_);
    } catch (...) {
      failure = std::current_exception();
    }
    windowThread.Post([this, inputs, outcome, failure] { FinishRun(inputs, outcome, failure); });
  });
  return true;
}

void MainWindowLogic::FinishRun(const RunInputs& inputs, const RunOutcome& outcome,
                                const std::exception_ptr& failure) {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  if (outcome.end == RunOutcome::End::kAborted)
    view_.ShowStatus(AbortedRunStatus(outcome));
  else
    ShowFirstStep();
  view_.ShowRunning(false);
  if (closePending_) {
    closePending_ = false;
    view_.CloseWindow();
  }
  if (failure) std::rethrow_exception(failure);
  RememberRun(inputs, outcome);
  if (outcome.end == RunOutcome::End::kCancelled) OfferCapturedDumps(outcome.capturedDumps);
}

void MainWindowLogic::OfferCapturedDumps(const CapturedDumps& dumps) {
  if (dumps.mf.empty() || dumps.mfd.empty()) return;
  if (view_.AskKeepCapturedDumps(KeepCapturedDumpsQuestion(dumps.mf, dumps.mfd))) {
    view_.ShowMode(false);
    SelectManualMode();
    // The fields show UTF-8; the run names files natively.
    TakeDumpFile(MemoryKind::kMf, dumps.mf);
    TakeDumpFile(MemoryKind::kMfd, dumps.mfd);
    return;
  }
  for (const std::string* dump : {&dumps.mf, &dumps.mfd}) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(*dump), ignored);
  }
}

void MainWindowLogic::CancelRun() {
  if (!running_ || cancellation_.Requested()) return;
  cancellation_.Request();
  view_.ShowStatus(kCancellingRun);
}

bool MainWindowLogic::RequestClose() {
  if (!running_) return true;
  if (closePending_) return false;
  const bool stop = view_.AskStopRunAndClose();
  // The run may have ended while the question was open: the answer then decides alone.
  if (!running_) return stop;
  if (!stop) return false;
  closePending_ = true;
  CancelRun();
  view_.ShowStatus(kClosingAfterRun);
  return false;
}

}  // namespace vizod
