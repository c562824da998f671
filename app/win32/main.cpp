#include <windows.h>
// windows.h first: the common controls' header relies on its types.
#include <commctrl.h>

#include "app/win32/main_window.h"
#include "app/win32/run_ui.h"
#include "base/folders.h"
#include "base/whole_file.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_DATE_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);

  // A window ended from outside (Task Manager, a shutdown) had no chance to remove its run's
  // private folder: the next start does.
  vizod::RemoveTemporaryFoldersOfEndedProcesses();

  MSG message{};
  vizod::win32::RunGuarded(nullptr, [&] {
    vizod::win32::MainWindow window(instance, vizod::ProgramFolder());
    window.Show(showCommand);
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      if (window.TranslateDialogKeys(message)) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  });
  return static_cast<int>(message.wParam);
}
