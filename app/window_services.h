#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>
#include <string>

#include "device/device_library.h"
#include "run/browse_for_folder.h"
#include "ui/window_texts.h"

class QDialog;
class QWidget;
class OpenDialog;

// What the window asks of the desktop: modal messages, modal dialogs and the device library.
// The program uses QtWindowServices; tests hand the window their own to record what would have
// been shown and to answer in the user's place.
class WindowServices {
 public:
  virtual ~WindowServices() = default;
  // A modal message box with one "OK" button.
  virtual void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                           QMessageBox::Icon icon) = 0;
  // The message at the end of a run: as ShowMessage, where the desktop allows with a second
  // button, "Abrir pasta", that opens `folder` (a native path) in the file manager.
  virtual void ShowCompletion(QWidget* parent, const QString& caption, const QString& text,
                              QMessageBox::Icon icon, const QString& /*folder*/) {
    ShowMessage(parent, caption, text, icon);
  }
  // The next completion message also has "Ver relatório", which opens `htmlPath` (a native path)
  // in the user's browser.
  virtual void OfferReport(const QString& /*htmlPath*/) {}
  // A modal question with two buttons, "Sim" and "Não" unless named otherwise (the second the
  // default, and Esc's answer); true for the first.
  virtual bool AskYesNo(QWidget* parent, const QString& caption, const QString& text,
                        const QString& yes, const QString& no) = 0;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
    return AskYesNo(parent, caption, text, QStringLiteral("Sim"), QStringLiteral("Não"));
  }
  // A modal message with "OK" (the default) and "Cancelar" (Esc's answer); true for "OK".
  virtual bool Confirm(QWidget* parent, const QString& caption, const QString& text,
                       QMessageBox::Icon icon) = 0;
  // Shows the file-open dialog as `dialog` describes it. On a confirmed choice, stores the chosen
  // path and filter entry back into `dialog` and gives true; on cancel leaves it and gives false.
  virtual bool ExecuteOpenDialog(QWidget* parent, OpenDialog& dialog) = 0;
  // Shows the folder browser for a request; the native path of the chosen folder, or empty.
  virtual std::string BrowseForFolder(QWidget* parent, const vizod::BrowseRequest& request) = 0;
  // Opens a document (a native path) in the program the desktop opens its kind with.
  virtual void OpenDocument(const QString& path) = 0;
  // Shows a dialog of the program modally; its result is not used.
  virtual void ShowModal(QDialog& dialog) = 0;
  // The device library, opened on first use.
  virtual vizod::DeviceLibrary& DeviceLibrary() = 0;
};

// The width a window needs for the window manager to show all of `caption` in its title bar.
int CaptionWidth(const QString& caption, const QFont& font);

// The caption of the completion message's button that opens the output folder.
inline const QString kOpenFolderButton = QString::fromUtf8(vizod::kOpenFolderCaption);
inline const QString kOpenReportButton = QString::fromUtf8(vizod::kOpenReportCaption);

class QtWindowServices : public WindowServices {
 public:
  void ShowMessage(QWidget* parent, const QString& caption, const QString& text,
                   QMessageBox::Icon icon) override;
  void ShowCompletion(QWidget* parent, const QString& caption, const QString& text,
                      QMessageBox::Icon icon, const QString& folder) override;
  // Opens a folder in the desktop's file manager; tests stand in for it.
  virtual void OpenFolder(const QString& folder);
  void OfferReport(const QString& htmlPath) override { report_ = htmlPath; }
  // Opens the report in the user's browser; tests stand in for it.
  virtual void OpenReport(const QString& htmlPath);
  using WindowServices::AskYesNo;
  bool AskYesNo(QWidget* parent, const QString& caption, const QString& text, const QString& yes,
                const QString& no) override;
  bool Confirm(QWidget* parent, const QString& caption, const QString& text,
               QMessageBox::Icon icon) override;
  bool ExecuteOpenDialog(QWidget* parent, OpenDialog& dialog) override;
  std::string BrowseForFolder(QWidget* parent, const vizod::BrowseRequest& request) override;
  void OpenDocument(const QString& path) override;
  void ShowModal(QDialog& dialog) override;
  vizod::DeviceLibrary& DeviceLibrary() override;

 private:
  std::unique_ptr<vizod::DeviceLibrary> library_;
  QString report_;  // offered for the next completion message
};
