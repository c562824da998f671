#include <QApplication>

#include "app/main_window.h"
#include "app/start_up.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  InitialiseApplication();
  MainWindow window(ProgramFolder());
  window.show();
  // Without a window manager nobody activates the window; its first activation sets it up.
  window.activateWindow();
  return QApplication::exec();
}
