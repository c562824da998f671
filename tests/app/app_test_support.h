#pragma once

// What the window's tests share: services that record what would have been shown and answer
// in the user's place, and a program folder of its own for each window.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "app/open_dialog.h"
#include "app/window_services.h"
#include "base/errors.h"
#include "ui/window_layout.h"

struct ShownMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon;
  QString folder = {};  // the completion message's folder to open
};

// What the file-open dialog was given when it opened.
struct OpenedDialog {
  QString filter;
  int filterIndex;
  QString initialDir;
  QString fileName;
};

class RecordingServices : public WindowServices {
 public:
  std::vector<ShownMessage> messages;
  std::vector<OpenedDialog> openedDialogs;
  // The user's answer to the file-open dialog; cancels when empty.
  std::function<bool(OpenDialog&)> answerOpenDialog;
  std::vector<vizod::BrowseRequest> browseRequests;
  std::vector<std::string> browseInitialFolders;
  std::string browseAnswer;
  std::vector<QDialog*> modalDialogs;
  vizod::DeviceLibrary* library = nullptr;
  // Runs as each message is shown.
  std::function<void()> onMessage;
  // The reports offered for the completion messages.
  QStringList reports;

  void OfferReport(const QString& htmlPath) override { reports << htmlPath; }

  void ShowMessage(QWidget*, const QString& caption, const QString& text,
                   QMessageBox::Icon icon) override {
    messages.push_back({caption, text, icon});
    if (onMessage) onMessage();
  }
  void ShowCompletion(QWidget*, const QString& caption, const QString& text, QMessageBox::Icon icon,
                      const QString& folder) override {
    messages.push_back({caption, text, icon, folder});
    if (onMessage) onMessage();
  }
  // The user's answer to every yes-or-no question; each question is recorded as a message.
  bool answerYes = false;
  using WindowServices::AskYesNo;
  bool AskYesNo(QWidget*, const QString& caption, const QString& text, const QString&,
                const QString&) override {
    messages.push_back({caption, text, QMessageBox::Question});
    if (onMessage) onMessage();
    return answerYes;
  }
  // The user's answer to every "OK"/"Cancelar" message, recorded as a message.
  bool answerOk = true;
  bool Confirm(QWidget*, const QString& caption, const QString& text,
               QMessageBox::Icon icon) override {
    messages.push_back({caption, text, icon});
    if (onMessage) onMessage();
    return answerOk;
  }
  bool ExecuteOpenDialog(QWidget*, OpenDialog& dialog) override {
    openedDialogs.push_back(
        {dialog.Filter, dialog.FilterIndex, dialog.InitialDir, dialog.FileName});
    return answerOpenDialog ? answerOpenDialog(dialog) : false;
  }
  std::string BrowseForFolder(QWidget*, const vizod::BrowseRequest& request) override {
    browseRequests.push_back(request);
    browseInitialFolders.push_back(request.initialFolder);
    return browseAnswer;
  }
  void ShowModal(QDialog& dialog) override { modalDialogs.push_back(&dialog); }
  QStringList openedDocuments;
  void OpenDocument(const QString& path) override { openedDocuments << path; }
  vizod::DeviceLibrary& DeviceLibrary() override {
    if (!library) throw vizod::UserError("no device library in this test");
    return *library;
  }
};

// A control of a window by the name its description gives it: its objectName.
template <class T>
T* Control(const QObject& root, const char* name) {
  T* found = root.findChild<T*>(QString::fromLatin1(name));
  if (!found) qFatal("no control named %s", name);
  return found;
}

// The names of the window's controls whose enabling differs from what the window's table says
// for the mode and the run; empty when all agree. A control the window lacks is left out.
inline QStringList EnabledAgainstTheTable(const QWidget& form, bool manualMode, bool running) {
  QStringList wrong;
  for (const vizod::WindowControlRow& row : vizod::MainWindowControls()) {
    const auto* control = form.findChild<QWidget*>(QString::fromLatin1(row.name));
    if (control && control->isEnabled() != vizod::ControlEnabled(row.enable, manualMode, running))
      wrong << QString::fromLatin1(row.name);
  }
  return wrong;
}

// A user who chooses `path` in the file-open dialog.
inline std::function<bool(OpenDialog&)> Choose(const QString& path) {
  return [path](OpenDialog& dialog) {
    dialog.FileName = path;
    return true;
  };
}

inline QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A main window whose program folder is a fresh temporary folder.
struct WindowUnderTest {
  // Named apart from the application, whose name holds non-ASCII letters that the settings files
  // store in their own 8-bit form.
  QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/vizod-window-XXXXXX")};
  RecordingServices services;
  std::unique_ptr<MainWindow> form;

  QString Path(const QString& name) const { return folder.path() + u'/' + name; }
  void Create() { form = std::make_unique<MainWindow>(folder.path() + u'/', &services); }
  // Shows the window and waits for its first activation.
  bool ShowAndActivate() {
    if (!form) Create();
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form.get()) && form->Activated();
  }
};
