#pragma once

// The main window's behaviour without its toolkit: the first activation, the settings files,
// the mode switch, the dump file choosers and the Generate command. The Qt window (app/) shows
// the controls and hands each user action to this class; a native window can do the same.

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "device/device_info.h"
#include "device/device_library.h"
#include "device/device_result.h"
#include "run/generation_run.h"
#include "ui/default_period.h"

namespace vizod {

// What the logic asks of the window's controls and dialogs. Texts are UTF-8.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual std::chrono::year_month_day Today() const = 0;
  virtual std::chrono::year_month_day StartDate() const = 0;
  virtual std::chrono::year_month_day EndDate() const = 0;
  virtual bool AutomaticSelected() const = 0;
  // The path typed or chosen for a dump, whole, in UTF-8 as every path inside the program.
  virtual std::string DumpPath(MemoryKind kind) const = 0;
  virtual bool DiscountEnabled() const = 0;

  // The start and end date fields.
  virtual void SetPeriod(const Period& period) = 0;
  // The mode's radio buttons, as the last session left them.
  virtual void ShowMode(bool automatic) = 0;
  virtual void FocusStartDate() = 0;
  // The group of the dump files, with its labels: usable in manual mode only.
  virtual void EnableDumpFiles(bool enabled) = 0;
  // The municipality's menu item ticked and its name in the status bar.
  virtual void ShowSaoPauloSelected() = 0;
  // The file-open dialog for a dump, opening in `folder`; the chosen file's path, or nothing
  // when the user cancels.
  virtual std::optional<std::string> ChooseDumpFile(MemoryKind kind, const std::string& folder) = 0;
  virtual void SetDumpPath(MemoryKind kind, const std::string& path) = 0;
  // A warning about what the user has just done: captioned "Atenção", warning icon, one "OK".
  virtual void ShowWarning(const std::string& text) = 0;

  // While a run works: every input, Generate and the municipality menu refuse the user, the
  // Cancelar button takes clicks (and Esc), and the progress panel runs as a busy indicator.
  virtual void ShowRunning(bool running) = 0;
  // The status bar's message; the empty text clears it.
  virtual void ShowStatus(const std::string& text) = 0;
  // During a run only, how far a capture has got (0 to 100), or RunUi::kProgressUnknown for the
  // busy indicator again; ProgressPanelFor says what the panel shows.
  virtual void ShowProgress(int /*percent*/) {}
  // Closes the window for good (a close asked for during a run ends here).
  virtual void CloseWindow() = 0;
  // Asks, captioned "Atenção", whether to stop the run that works and close (kStopRunQuestion),
  // with "Sim" and "Não"; true for "Sim".
  virtual bool AskStopRunAndClose() = 0;
  // Asks, captioned "Atenção", with "Sim" and "Não", whether to keep the dumps a run captured
  // before it was called off (`text` says where they are); true for "Sim".
  virtual bool AskKeepCapturedDumps(const std::string& text) = 0;
};

// The window's thread as a run on a thread of its own reaches it. The window's toolkit owns the
// dialogs and the controls, so the run asks that thread for each of them.
class WindowThread {
 public:
  virtual ~WindowThread() = default;
  // Runs `task` on the window's thread and returns when it has ended.
  virtual void Call(const std::function<void()>& task) = 0;
  // Queues `task` for the window's thread and returns at once. A task that throws is reported
  // as any handler's error is.
  virtual void Post(std::function<void()> task) = 0;
};

// The status bar's line while the window waits for the user: the first step for the mode and
// what the fields hold (`dumpsNamed`: both dump fields name a file).
std::string FirstStepText(bool automatic, bool dumpsNamed);

class MainWindowLogic {
 public:
  // `programFolder` ends with its separator. The settings files, "RPS.INI" and "gerador.ini",
  // are there or in the user's settings folder (SettingsFolderFor). Native 8-bit path.
  MainWindowLogic(const std::string& programFolder, MainWindowView& view);
  // Waits for a run still working.
  ~MainWindowLogic();
  MainWindowLogic(const MainWindowLogic&) = delete;
  MainWindowLogic& operator=(const MainWindowLogic&) = delete;

  // Runs at the first activation only: the period that follows the last one generated for the
  // printer of the last run (DefaultPeriod), the mode of the last session (manual the first
  // time), and the municipality of "RPS.INI" (São Paulo when it says "SP", which writes
  // "gerador.ini"). A failure leaves done what was done before it.
  void Activate();
  bool Activated() const { return activated_; }
  // Where the settings files are, with its trailing separator.
  const std::string& SettingsFolder() const { return settingsFolder_; }
  const std::string& Municipality() const { return municipality_; }

  // The mode is remembered for the next session.
  void SelectManualMode();
  void SelectAutomaticMode();
  // The status bar shows the first step (FirstStepText) for what the window now holds; call it
  // when a dump field is typed into. Nothing while a run works.
  void ShowFirstStep();
  // Selects São Paulo and writes it into "gerador.ini".
  void SelectSaoPaulo();
  // The dump's file chooser: opens empty in the folder remembered in "RPS.INI" (the user's own
  // folder the first time) and remembers the chosen file's folder there. A chosen file that is
  // there is read by the device library (`library` opens it) before the field takes it, on a
  // thread of its own while the window shows itself busy, since a large dump takes a while: a
  // dump of the other kind, or a file the library cannot read, leaves the field as it was and a
  // warning says which file to choose; a dump of a printer other than that of the other field's
  // dump is taken, and the warning names both printers. A name of no file is taken as it is: the
  // run says what it lacks. "Cancelar" during the read (CancelRun) drops the choice. Refused
  // (false) while a run or a read works. On the window's thread.
  bool ChooseDumpFile(MemoryKind kind, const std::function<DeviceLibrary&()>& library,
                      WindowThread& windowThread);
  // The generation run on the window's inputs, with the program's one device record, on the
  // caller's thread.
  void Generate(DeviceLibrary& library, RunUi& ui);
  // The same run on a thread of its own, so that the window keeps painting: `windowUi` shows its
  // dialogs on the window's thread, one at a time and in the run's order, and the status bar
  // follows its stages. Refused (false) while a run works. Call on the window's thread.
  bool StartGenerate(DeviceLibrary& library, RunUi& windowUi, WindowThread& windowThread);
  bool Running() const { return running_; }
  // Stops the run that works (nothing when none does): the run ends without another message,
  // leaving no file, and the status bar then says "Geração cancelada.". Call on the window's
  // thread.
  void CancelRun();
  // Whether the window may close now. During a run it asks the user whether to stop it: on "Sim"
  // the run is stopped and the window closes at its end; on "Não" the run goes on.
  bool RequestClose();

  // What the window's controls say a run is to do.
  RunInputs GatherRunInputs() const;

 private:
  std::string RpsIniPath() const;
  std::string GeradorIniPath() const;
  void RememberMode(bool automatic);
  // On the window's thread, once the run's thread has ended: the window back to the user, the
  // pending close, and then the run's error, if any.
  void FinishRun(const RunInputs& inputs, const RunOutcome& outcome,
                 const std::exception_ptr& failure);
  // After a run called off once the printer's dumps were captured: kept, they fill manual mode;
  // else they go.
  void OfferCapturedDumps(const CapturedDumps& dumps);
  // The output folder the user chose, for the chooser's next opening, and after a batch the
  // prefeitura would accept, the period's end for the printer's next default period.
  void RememberRun(const RunInputs& inputs, const RunOutcome& outcome);
  // What the device library said of a dump chosen in the file chooser.
  struct DumpRead {
    MemoryKind kind;
    std::string path;  // UTF-8, as the chooser gave it
    int result;
    std::string serial;
  };
  // On the window's thread, once the chosen dump has been read.
  void FinishDumpRead(const DumpRead& read, const std::exception_ptr& failure);
  void TakeDumpFile(MemoryKind kind, const std::string& path);

  std::string settingsFolder_;
  MainWindowView& view_;
  bool activated_ = false;
  std::string municipality_;
  // Every read of a dump overwrites it.
  DeviceInfo deviceInfo_;
  bool running_ = false;
  bool closePending_ = false;
  RunCancellation cancellation_;
  std::thread worker_;
  // For each field (MF, MFD), the dump read there last and its printer's serial, while the field
  // still names it.
  struct FieldDump {
    std::string path, serial;
  };
  FieldDump readDumps_[2];
};

}  // namespace vizod
