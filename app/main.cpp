#include <QApplication>

#include "app/about_box.h"
#include "app/main_window.h"
#include "app/start_up.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  InitialiseApplication();
  TForm1 form1(ProgramFolder());
  Form1 = &form1;
  TAboutBox aboutBox(&form1);
  AboutBox = &aboutBox;
  form1.show();
  // Without a window manager nobody activates the window; its first activation sets it up.
  form1.activateWindow();
  const int result = QApplication::exec();
  AboutBox = nullptr;
  Form1 = nullptr;
  return result;
}
