#include "app/win32/run_ui.h"

#include <shellapi.h>

#include <string>
#include <string_view>
#include <utility>

#include "app/win32/folder_browser.h"
#include "base/system_text.h"
#include "run/run_messages.h"
#include "ui/user_guide.h"
#include "ui/window_texts.h"

namespace vizod::win32 {

namespace {

// The completion message is the system's message box with "OK" and "Cancel", its Cancel button
// renamed and given another identifier once the box has laid out its buttons: Esc and the close
// box still end it as "OK" does, and only a click on the renamed button answers
// kOpenFolderAnswer. The box's window procedure is taken over as the box is made, the only
// moment the thread's hook can reach it before it initialises.
// With a report, the box has "Yes", "No" and "Cancel": they become "OK", "Ver relatório"
// (kOpenReportAnswer) and "Abrir pasta".
constexpr int kOpenFolderAnswer = IDYES;
constexpr int kOpenReportAnswer = IDRETRY;
thread_local HHOOK creationHook = nullptr;
thread_local WNDPROC boxProcedure = nullptr;
// What the box's procedure becomes until the box has initialised.
thread_local WNDPROC takeOverWith = nullptr;

LRESULT CALLBACK RenameCancelButtonAfterInit(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = boxProcedure;
  const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
  if (message == WM_INITDIALOG) {
    // Renumbered first, so that the folder's answer is free for the third button.
    if (HWND yes = GetDlgItem(box, IDYES)) {
      SetWindowTextW(yes, L"OK");
      SetWindowLongPtrW(yes, GWLP_ID, IDOK);
    }
    if (HWND no = GetDlgItem(box, IDNO)) {
      SetWindowTextW(no, WideFromUtf8(kOpenReportCaption).c_str());
      SetWindowLongPtrW(no, GWLP_ID, kOpenReportAnswer);
    }
    if (HWND cancel = GetDlgItem(box, IDCANCEL)) {
      SetWindowTextW(cancel, WideFromUtf8(kOpenFolderCaption).c_str());
      SetWindowLongPtrW(cancel, GWLP_ID, kOpenFolderAnswer);
    }
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return result;
}

// The question's two buttons, "OK" and "Cancel" of the box, named in the program's language
// whatever the system's; Esc and the close box answer as the second does.
thread_local const char* firstAnswer = nullptr;
thread_local const char* secondAnswer = nullptr;
LRESULT CALLBACK NameTheAnswersAfterInit(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const WNDPROC original = boxProcedure;
  const LRESULT result = CallWindowProcW(original, box, message, wParam, lParam);
  if (message == WM_INITDIALOG) {
    if (HWND first = GetDlgItem(box, IDOK))
      SetWindowTextW(first, WideFromUtf8(firstAnswer).c_str());
    if (HWND second = GetDlgItem(box, IDCANCEL))
      SetWindowTextW(second, WideFromUtf8(secondAnswer).c_str());
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return result;
}

LRESULT CALLBACK TakeOverTheBox(int code, WPARAM wParam, LPARAM lParam) {
  const HHOOK hook = creationHook;
  if (code == HCBT_CREATEWND) {
    HWND window = reinterpret_cast<HWND>(wParam);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // The box is the first dialog made; its buttons come after it.
    if (std::wstring_view(className) == L"#32770") {
      boxProcedure = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(takeOverWith)));
      UnhookWindowsHookEx(hook);
      creationHook = nullptr;
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// The button the user pressed: kOpenFolderAnswer, kOpenReportAnswer (only `withReport`), or
// another for "OK", Esc and the close box.
int ShowMessageWithOpenFolder(HWND owner, const std::string& caption, const std::string& text,
                              UINT icon, bool withReport) {
  takeOverWith = RenameCancelButtonAfterInit;
  creationHook = SetWindowsHookExW(WH_CBT, TakeOverTheBox, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                                 (withReport ? MB_YESNOCANCEL : MB_OKCANCEL) | icon);
  if (creationHook) {
    UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
  }
  return answer;
}

// The report in the program the user opens web pages with. The path is UTF-8, as every path of
// the run; the shell takes it wide.
void OpenReport(HWND owner, const std::string& htmlPath) {
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      owner, L"open", WideFromUtf8(htmlPath).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are the shell's failures.
  if (result <= 32)
    ShowMessage(owner, kErrorCaption, "Não foi possível abrir o relatório " + htmlPath + ".",
                MB_ICONERROR);
}

void OpenFolder(HWND owner, const std::string& folder) {
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", WideFromUtf8(folder).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are the shell's failures.
  if (result <= 32)
    ShowMessage(owner, kErrorCaption, "Não foi possível abrir a pasta " + folder + ".",
                MB_ICONERROR);
}

}  // namespace

void ShowMessage(HWND owner, const std::string& caption, const std::string& text, UINT icon) {
  MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_OK | icon);
}

bool AskYesNo(HWND owner, const std::string& caption, const std::string& text, const char* yes,
              const char* no) {
  takeOverWith = NameTheAnswersAfterInit;
  firstAnswer = yes;
  secondAnswer = no;
  creationHook = SetWindowsHookExW(WH_CBT, TakeOverTheBox, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                                 MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (creationHook) {
    UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
  }
  return answer == IDOK;
}

void OpenUserGuide(HWND owner, const std::string& programFolder) {
  const std::string guide = UserGuidePath(programFolder);
  if (guide.empty()) {
    ShowMessage(owner, kErrorCaption, UserGuideMissingMessage(programFolder), MB_ICONERROR);
    return;
  }
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", WideFromUtf8(guide).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32)
    ShowMessage(owner, kErrorCaption, "Não foi possível abrir o guia do usuário " + guide + ".",
                MB_ICONERROR);
}

bool Confirm(HWND owner, const std::string& caption, const std::string& text, UINT icon) {
  takeOverWith = NameTheAnswersAfterInit;
  firstAnswer = "OK";
  secondAnswer = kKeepAnswer;
  creationHook = SetWindowsHookExW(WH_CBT, TakeOverTheBox, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                                 MB_OKCANCEL | icon);
  if (creationHook) {
    UnhookWindowsHookEx(creationHook);
    creationHook = nullptr;
  }
  return answer == IDOK;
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

bool Win32RunUi::ConfirmDetection(const std::string& text) {
  return Confirm(owner_, kDetectionCaption, text, 0);
}

// A batch ready to send is done; one written that should not be sent calls for attention.
void Win32RunUi::ShowCompletion(const std::string& text, bool accepted, const std::string& folder) {
  const std::string report = std::exchange(report_, std::string());
  const int answer = accepted ? ShowMessageWithOpenFolder(owner_, kDoneCaption, text,
                                                          MB_ICONINFORMATION, !report.empty())
                              : ShowMessageWithOpenFolder(owner_, kWarningCaption, text,
                                                          MB_ICONWARNING, !report.empty());
  if (answer == kOpenFolderAnswer) OpenFolder(owner_, folder);
  if (answer == kOpenReportAnswer && !report.empty()) OpenReport(owner_, report);
}

bool Win32RunUi::ConfirmReplace(const std::string& text) {
  return AskYesNo(owner_, kWarningCaption, text, kReplaceAnswer, kKeepAnswer);
}

std::string Win32RunUi::SelectFolder(const std::string& title, const std::string& initialFolder,
                                     bool allowNewFolder) {
  return vizod::SelectFolder(title, initialFolder, allowNewFolder, ShellFolderBrowser());
}

}  // namespace vizod::win32
