#include "app/window_services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QUrl>

#include "app/folder_dialog.h"
#include "app/open_dialog.h"

void QtWindowServices::ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                                   QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  box.exec();
}

void QtWindowServices::ShowCompletion(QWidget* parent, const QString& caption, const QString& text,
                                      QMessageBox::Icon icon, const QString& folder) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  QPushButton* open = box.addButton(kOpenFolderButton, QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  if (box.clickedButton() == open) OpenFolder(folder);
}

void QtWindowServices::OpenFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool QtWindowServices::ExecuteOpenDialog(QWidget* parent, OpenDialog& dialog) {
  QFileDialog fileDialog(parent);
  ConfigureFileDialog(fileDialog, dialog);
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) return false;
  TakeChoice(fileDialog, dialog);
  return true;
}

std::string QtWindowServices::BrowseForFolder(QWidget* parent,
                                              const vizod::BrowseRequest& request) {
  if (vizod::FolderBrowser* platform = vizod::PlatformFolderBrowser())
    return platform->Browse(request);
  return QtFolderBrowser(parent).Browse(request);
}

void QtWindowServices::ShowModal(QDialog& dialog) {
  dialog.exec();
}

vizod::DeviceLibrary& QtWindowServices::DeviceLibrary() {
  if (!library_) library_ = vizod::OpenDeviceLibrary();
  return *library_;
}
