#include "app/folder_dialog.h"

#include <QDir>
#include <QFileDialog>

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
