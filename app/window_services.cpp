/*
 * Shows the window's modal messages and dialogs with Qt's own widgets, and hands folders,
 * documents and reports to the desktop through QDesktopServices. Each dialog is built on the
 * stack, run with exec() and read back once it closes. Two things last between calls: the report
 * path given to OfferReport, which the next ShowCompletion takes and clears, and the device
 * library, opened on the first DeviceLibrary call and kept for the object's life.
 */
#include "app/window_services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <utility>

#include "app/folder_dialog.h"
#include "app/open_dialog.h"
#include "run/run_messages.h"

int CaptionWidth(const QString& caption, const QFont& font) {
  // The window manager draws the caption in a bold face of about the window's size, between the
  // window's icon and its buttons.
  constexpr int kTitleBarExtras = 130;
  QFont bold = font;
  bold.setBold(true);
  return QFontMetrics(bold).horizontalAdvance(caption) + kTitleBarExtras;
}

void QtWindowServices::ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                                   QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  // A short text makes a box narrower than its caption, which the title bar then cuts
  // ("Detecç...mática"): the box is made wide enough for it. A message box sizes itself from its
  // layout, so the width goes there.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(CaptionWidth(caption, box.font()), 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  box.exec();
}

void QtWindowServices::ShowCompletion(QWidget* parent, const QString& caption, const QString& text,
                                      QMessageBox::Icon icon, const QString& folder) {
  QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
  QPushButton* open = box.addButton(kOpenFolderButton, QMessageBox::ActionRole);
  // std::exchange takes the offered report and clears report_, so an offer holds for exactly one
  // completion message, whichever button closes it.
  const QString report = std::exchange(report_, QString());
  QPushButton* openReport =
      report.isEmpty() ? nullptr : box.addButton(kOpenReportButton, QMessageBox::ActionRole);
  // Ok is both the default and the escape button, so Enter or Esc close the box without opening
  // the folder or the report.
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  if (box.clickedButton() == open) OpenFolder(folder);
  // openReport is null when no report was offered; the check keeps that case from ever opening the
  // empty path.
  if (openReport != nullptr && box.clickedButton() == openReport) OpenReport(report);
}

bool QtWindowServices::AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                                const QString& yesText, const QString& noText) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(yesText, QMessageBox::YesRole);
  QPushButton* no = box.addButton(noText, QMessageBox::NoRole);
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.exec();
  return box.clickedButton() == yes;
}

bool QtWindowServices::Confirm(QWidget* parent, const QString& caption, const QString& text,
                               QMessageBox::Icon icon) {
  QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
  QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  // The second button's caption comes from kKeepAnswer; RejectRole and the escape button make Esc
  // choose it, so false comes from it or from closing the box any other way.
  QPushButton* cancel =
      box.addButton(QString::fromUtf8(vizod::kKeepAnswer), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == ok;
}

void QtWindowServices::OpenFolder(const QString& folder) {
  // The result of openUrl is not checked here, unlike in OpenDocument, so a folder that fails to
  // open shows nothing.
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void QtWindowServices::OpenDocument(const QString& path) {
  // On failure the error message has no parent window and names the path.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    ShowMessage(nullptr, QString::fromUtf8(vizod::kErrorCaption),
                QStringLiteral("Não foi possível abrir ") + path + u'.', QMessageBox::Critical);
}

void QtWindowServices::OpenReport(const QString& htmlPath) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(htmlPath));
}

bool QtWindowServices::ExecuteOpenDialog(QWidget* parent, OpenDialog& dialog) {
  QFileDialog fileDialog(parent);
  ConfigureFileDialog(fileDialog, dialog);
  // A cancel, or an accept with no file selected, gives false before TakeChoice runs, so `dialog`
  // keeps its earlier choice.
  if (fileDialog.exec() != QDialog::Accepted || fileDialog.selectedFiles().isEmpty()) return false;
  TakeChoice(fileDialog, dialog);
  return true;
}

std::string QtWindowServices::BrowseForFolder(QWidget* parent,
                                              const vizod::BrowseRequest& request) {
  return QtFolderBrowser(parent).Browse(request);
}

void QtWindowServices::ShowModal(QDialog& dialog) {
  dialog.exec();
}

vizod::DeviceLibrary& QtWindowServices::DeviceLibrary() {
  // Opened on the first call and kept in library_; if OpenDeviceLibrary throws, nothing is stored
  // and the next call tries again.
  if (!library_) library_ = vizod::OpenDeviceLibrary();
  return *library_;
}
