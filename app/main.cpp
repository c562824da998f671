#include <QApplication>

#include "app/main_window.h"
#include "app/start_up.h"
#include "base/whole_file.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  InitialiseApplication();
  // A window closed by a signal mid-run leaves neither the run's private folder nor a half file.
  vizod::RemoveTemporaryFileOnInterrupt();
  vizod::RemoveTemporaryFoldersOfEndedProcesses();
  MainWindow window(ProgramFolder());
  window.show();
  // Without a window manager nobody activates the window; its first activation sets it up.
  window.activateWindow();
  return QApplication::exec();
}
