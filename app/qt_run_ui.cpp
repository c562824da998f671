#include "app/qt_run_ui.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>

namespace {

// Hands the browse request to the window's services, so tests can answer for the user.
class ServicesFolderBrowser : public vizod::FolderBrowser {
 public:
  ServicesFolderBrowser(WindowServices& services, QWidget* parent)
      : services_(services), parent_(parent) {}
  std::string Browse(const vizod::BrowseRequest& request) override {
    return services_.BrowseForFolder(parent_, request);
  }

 private:
  WindowServices& services_;
  QWidget* parent_;
};

}  // namespace

void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request) {
  dialog.setWindowTitle(QString::fromUtf8(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Without the new-folder button the user cannot make a folder from the dialog.
  dialog.setOption(QFileDialog::ReadOnly, (request.flags & vizod::kBifNoNewFolderButton) != 0);
  if (request.hasCallback) dialog.setDirectory(QString::fromLocal8Bit(vizod::InitialFolder()));
}

std::string QtFolderBrowser::Browse(const vizod::BrowseRequest& request) {
  QFileDialog dialog(parent_);
  ConfigureFolderDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toLocal8Bit().toStdString();
}

void QtRunUi::ShowPlain(const std::string& text) {
  services_.ShowMessage(parent_, QGuiApplication::applicationDisplayName(), QString::fromUtf8(text),
                        QMessageBox::NoIcon);
}

void QtRunUi::ShowError(const std::string& text) {
  services_.ShowMessage(parent_, QStringLiteral("Error"), QString::fromUtf8(text),
                        QMessageBox::Critical);
}

void QtRunUi::ShowDetection(const std::string& text, bool failure) {
  services_.ShowMessage(parent_, QStringLiteral("Detecção Automática"), QString::fromUtf8(text),
                        failure ? QMessageBox::Critical : QMessageBox::NoIcon);
}

std::string QtRunUi::SelectFolder(const std::string& title, const std::string& initialFolder,
                                  bool allowNewFolder) {
  ServicesFolderBrowser browser(services_, parent_);
  return vizod::SelectFolder(title, initialFolder, allowNewFolder, browser);
}
