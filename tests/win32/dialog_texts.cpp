// Prints what the visible dialog boxes on the desktop say, for the window test to read a
// message box: per box its caption, then each control's text indented, in the system's code
// page. Exits with 1 when no dialog box is open. With "--dates", prints instead the dates the
// main window's date pickers show, one a line, as the pickers give them as their text (WM_GETTEXT).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string TextOf(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
  std::printf("  %s\n", TextOf(control).c_str());
  return TRUE;
}

BOOL CALLBACK PrintDialog(HWND window, LPARAM found) {
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (!IsWindowVisible(window) || std::string(className) != "#32770") return TRUE;
  std::printf("%s\n", TextOf(window).c_str());
  EnumChildWindows(window, PrintControl, 0);
  *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

BOOL CALLBACK PrintDate(HWND control, LPARAM found) {
  char className[32] = {};
  GetClassNameA(control, className, sizeof className);
  if (std::string(className) != "SysDateTimePick32") return TRUE;
  // Asked of the picker itself: the text that the system keeps for another program's window is
  // not the date it shows.
  char text[64] = {};
  SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  std::printf("%s\n", text);
  *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--dates") {
    bool found = false;
    if (HWND window = FindWindowA("TForm1", nullptr))
      EnumChildWindows(window, PrintDate, reinterpret_cast<LPARAM>(&found));
    return found ? 0 : 1;
  }
  bool found = false;
  EnumWindows(PrintDialog, reinterpret_cast<LPARAM>(&found));
  return found ? 0 : 1;
}
