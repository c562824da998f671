#include "app/win32/run_ui.h"

#include "app/win32/native_text.h"
#include "run/browse_for_folder.h"
#include "ui/window_texts.h"

namespace vizod::win32 {

void ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT icon) {
  MessageBoxA(owner, Ansi(text).c_str(), Ansi(caption).c_str(), MB_OK | icon);
}

void ShowErrorReport(HWND owner, const std::string& text) {
  ShowMessage(owner, kApplicationTitle, ErrorReportText(text), MB_ICONERROR);
}

void Win32RunUi::ShowPlain(const std::string& text) {
  ShowMessage(owner_, kApplicationTitle, text, 0);
}

void Win32RunUi::ShowError(const std::string& text) {
  ShowMessage(owner_, kErrorCaption, text, MB_ICONERROR);
}

void Win32RunUi::ShowDetection(const std::string& text, bool failure) {
  ShowMessage(owner_, kDetectionCaption, text, failure ? MB_ICONERROR : 0);
}

std::string Win32RunUi::SelectFolder(const std::string& title, const std::string& initialFolder,
                                     bool allowNewFolder) {
  // The shell's browser takes its title in the system's code page; the folders are native paths
  // both ways, as files are opened by.
  return vizod::SelectFolder(Ansi(title), initialFolder, allowNewFolder, *PlatformFolderBrowser());
}

}  // namespace vizod::win32
