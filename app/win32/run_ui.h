#pragma once

#include <windows.h>

#include <string>

#include "run/generation_run.h"

namespace vizod::win32 {

// A modal system message box over `owner` with one "OK" button; texts in UTF-8.
void ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT icon);

// A modal system question over `owner` with two buttons, "Sim" and "Não" unless named otherwise
// (texts in UTF-8); the second is the default and Esc's answer. True for the first.
bool AskYesNo(HWND owner, const std::string& caption, const std::string& text,
              const char* yes = "Sim", const char* no = "Não");

// A modal system message over `owner` with "OK" (the default) and "Cancelar" (Esc's answer);
// true for "OK".
bool Confirm(HWND owner, const std::string& caption, const std::string& text, UINT icon);

// Opens the user's guide beside the program (UserGuidePath) in the program the system opens its
// kind with; an error message when there is none or it does not open.
void OpenUserGuide(HWND owner, const std::string& programFolder);

// The application's general error report: the error's text captioned with the application
// title, the error icon and one "OK" button.
void ShowErrorReport(HWND owner, const std::string& text);

// Runs a handler's body so that no exception leaves it (nor the window procedure): what escapes
// is reported, and the steps the handler completed stay done.
template <class Body>
void RunGuarded(HWND owner, Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ShowErrorReport(owner, error.what());
  } catch (...) {
    ShowErrorReport(owner, "Unknown error");
  }
}

// The run's messages and folder chooser as the system's own dialogs, on the window's thread.
class Win32RunUi : public RunUi {
 public:
  explicit Win32RunUi(HWND owner) : owner_(owner) {}

  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetection(const std::string& text, bool failure) override;
  // "OK" and "Cancelar".
  bool ConfirmDetection(const std::string& text) override;
  // The plain message or the error dialog, with a second button that opens `folder` in the
  // shell's file manager.
  // With a report offered, a third button opens it in the user's browser.
  void ShowCompletion(const std::string& text, bool accepted, const std::string& folder) override;
  void OfferReport(const std::string& htmlPath) override { report_ = htmlPath; }
  // "Substituir" and "Cancelar".
  bool ConfirmReplace(const std::string& text) override;
  std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                           bool allowNewFolder) override;

 private:
  HWND owner_;
  std::string report_;  // offered for the next completion message
};

}  // namespace vizod::win32
