#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "app/win32/about_box.h"
#include "app/win32/layout.h"
#include "app/win32/run_ui.h"
#include "device/device_library.h"
#include "ui/main_window_logic.h"

namespace vizod::win32 {

// The main window (Form1) with the system's own controls. What the window does lives in
// MainWindowLogic: this class makes the controls, hands each user action to the logic and
// reports what escapes a handler. A run on its own thread reaches the window by private
// messages (WindowThread).
class MainWindow : private MainWindowView, private WindowThread {
 public:
  MainWindow(HINSTANCE instance, std::string programFolder);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void Show(int showCommand);
  // Keyboard navigation (Tab, arrows, Alt+letter) for a message the loop took; true when it
  // was handled.
  bool TranslateDialogKeys(MSG& message);
  HWND Window() const { return window_; }
  // A control by the name the window's table gives it; nullptr for one this window lacks.
  HWND ControlNamed(const char* name) const;
  // The DPI the controls are laid out for: the monitor's, or less where the work area cannot
  // show the whole window at it.
  UINT LayoutDpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void CreateMenuBar();
  void AddFieldBehaviour();
  void ShowCreationState();
  void LayOutFor(UINT monitorDpi);
  void LayOutAt(UINT dpi);
  void OnCommand(int id, int notification);
  void OnActivate(bool active);
  void OnClose();
  void OnDrawItem(const DRAWITEMSTRUCT& item);
  void PaintProgressPanel(const DRAWITEMSTRUCT& item);
  void PaintStatusText(const DRAWITEMSTRUCT& item);
  void StepBusyIndicator();
  void ApplyEnabledStates();
  void Generate();
  void ChooseDump(MemoryKind kind);
  DeviceLibrary& Library();
  HWND Control(int id) const;
  template <class Body>
  void Guarded(Body&& body) {
    RunGuarded(window_, std::forward<Body>(body));
  }

  // MainWindowView
  std::chrono::year_month_day Today() const override;
  std::chrono::year_month_day StartDate() const override;
  std::chrono::year_month_day EndDate() const override;
  bool AutomaticSelected() const override;
  std::string DumpPath(MemoryKind kind) const override;
  bool DiscountEnabled() const override;
  void SetPeriod(const vizod::Period& period) override;
  void ShowMode(bool automatic) override;
  void FocusStartDate() override;
  void EnableDumpFiles(bool enabled) override;
  void ShowSaoPauloSelected() override;
  std::optional<std::string> ChooseDumpFile(MemoryKind kind, const std::string& folder) override;
  void SetDumpPath(MemoryKind kind, const std::string& path) override;
  void ShowWarning(const std::string& text) override;
  void ShowRunning(bool running) override;
  void ShowStatus(const std::string& text) override;
  void ShowProgress(int percent) override;
  void CloseWindow() override;
  bool AskStopRunAndClose() override;
  bool AskKeepCapturedDumps(const std::string& text) override;

  // WindowThread
  void Call(const std::function<void()>& task) override;
  void Post(std::function<void()> task) override;

  HINSTANCE instance_;
  std::string programFolder_;  // with its separator
  HWND window_ = nullptr;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;
  HICON smallIcon_ = nullptr;
  UINT dpi_ = kDesignDpi;
  FontSet fonts_;
  std::vector<Placed> controls_;
  std::unique_ptr<AboutBox> aboutBox_;
  // The lower status bar's message, in the system's code page.
  std::string statusText_;
  bool automaticMode_ = false;
  bool dumpFilesEnabled_ = false;
  bool running_ = false;
  HWND focusBeforeDeactivation_ = nullptr;
  HWND focusBeforeRun_ = nullptr;
  bool destroyed_ = false;
  std::unique_ptr<DeviceLibrary> library_;
  // Outlives the logic, whose end waits for a run that may still use it.
  std::unique_ptr<Win32RunUi> runUi_;
  std::unique_ptr<MainWindowLogic> logic_;
};

}  // namespace vizod::win32
