#pragma once

// The main window's behaviour without its toolkit: the first activation, the settings files,
// the mode switch, the dump file choosers and the Generate command. The Qt window (app/) shows
// the controls and hands each user action to this class; a native window can do the same.

#include <chrono>
#include <optional>
#include <string>

#include "device/device_info.h"
#include "device/device_library.h"
#include "device/device_result.h"
#include "run/generation_run.h"

namespace vizod {

// What the logic asks of the window's controls and dialogs. Texts are UTF-8.
class MainWindowView {
 public:
  virtual ~MainWindowView() = default;

  virtual std::chrono::year_month_day Today() const = 0;
  virtual std::chrono::year_month_day StartDate() const = 0;
  virtual std::chrono::year_month_day EndDate() const = 0;
  virtual bool AutomaticSelected() const = 0;
  // The path typed or chosen for a dump, in the platform's native 8-bit form, as files are
  // opened by.
  virtual std::string DumpPath(MemoryKind kind) const = 0;
  virtual bool DiscountEnabled() const = 0;

  // Both date pickers to the start of `day`.
  virtual void SetPeriod(const std::chrono::year_month_day& day) = 0;
  virtual void FocusStartDate() = 0;
  // The group of the dump files, with its labels: usable in manual mode only.
  virtual void EnableDumpFiles(bool enabled) = 0;
  // The municipality's menu item ticked and its name in the status bar.
  virtual void ShowSaoPauloSelected() = 0;
  // The file-open dialog for a dump, opening in `folder`; the chosen file's path, or nothing
  // when the user cancels.
  virtual std::optional<std::string> ChooseDumpFile(MemoryKind kind, const std::string& folder) = 0;
  virtual void SetDumpPath(MemoryKind kind, const std::string& path) = 0;
};

class MainWindowLogic {
 public:
  // `programFolder` ends with its separator and holds the settings files, "RPS.INI" and
  // "gerador.ini" (native 8-bit path).
  MainWindowLogic(std::string programFolder, MainWindowView& view);

  // Runs at the first activation only: the municipality of "RPS.INI" (São Paulo when it says
  // "SP", which writes "gerador.ini"), both dates to today, manual mode. A failure leaves done
  // what was done before it.
  void Activate();
  bool Activated() const { return activated_; }
  const std::string& Municipality() const { return municipality_; }

  void SelectManualMode();
  void SelectAutomaticMode();
  // Selects São Paulo and writes it into "gerador.ini".
  void SelectSaoPaulo();
  // The dump's file chooser: opens in the folder remembered in "RPS.INI" and remembers the
  // chosen file's folder there.
  void ChooseDumpFile(MemoryKind kind);
  // The generation run on the window's inputs, with the program's one device record.
  void Generate(DeviceLibrary& library, RunUi& ui);

  // What the window's controls say a run is to do.
  RunInputs GatherRunInputs() const;

 private:
  std::string RpsIniPath() const;
  std::string GeradorIniPath() const;

  std::string programFolder_;
  MainWindowView& view_;
  bool activated_ = false;
  std::string municipality_;
  // Every read of a dump overwrites it.
  DeviceInfo deviceInfo_;
};

}  // namespace vizod
