// Shows the main window and the About box on a real X server and saves what the screen shows:
//   xvfb-run -s "-screen 0 1024x768x24" build/bin/app_screenshots docs/screenshots
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/about_box.h"
#include "app/folder_dialog.h"
#include "app/main_window.h"
#include "app/start_up.h"

namespace {

bool SaveWindow(QWidget& widget, const QString& path) {
  widget.show();
  widget.activateWindow();
  if (!QTest::qWaitForWindowExposed(&widget)) return false;
  QTest::qWait(300);
  QWindow* window = widget.windowHandle();
  const QPixmap shot = window->screen()->grabWindow(widget.winId());
  return !shot.isNull() && shot.save(path);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  InitialiseApplication();
  // The dates as a Brazilian desktop shows them.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // A folder of its own, so no settings of a real installation are read or written.
  QTemporaryDir programFolder;
  MainWindow window(QDir::toNativeSeparators(programFolder.path()) + QDir::separator());
  bool saved = SaveWindow(window, folder + QStringLiteral("/main-window.png"));
  window.findChild<QRadioButton*>(QStringLiteral("rbAutomatico"))->setChecked(true);
  saved = SaveWindow(window, folder + QStringLiteral("/main-window-automatic.png")) && saved;
  QFileDialog folderDialog(&window);
  ConfigureFolderDialog(folderDialog,
                        vizod::BuildBrowseRequest("Selecione a pasta para salvar o(s) arquivo(s)",
                                                  programFolder.path().toStdString(), true));
  saved = SaveWindow(folderDialog, folder + QStringLiteral("/folder-chooser.png")) && saved;
  folderDialog.hide();
  AboutBox* about = window.findChild<AboutBox*>();
  about->setModal(false);
  saved = SaveWindow(*about, folder + QStringLiteral("/about-box.png")) && saved;
  return saved ? 0 : 1;
}
