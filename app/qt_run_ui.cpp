/*
 * Turns each run message into a dialog shown through WindowServices, parented on the window. Run
 * texts arrive as UTF-8 and become QString with QString::fromUtf8, while folder paths go through
 * the local 8-bit encoding instead. Each message chooses its caption and icon from the kind of
 * message and, where given, from a success or failure flag. Folder selection goes through
 * vizod::SelectFolder, which reaches the services through a short-lived browser adapter.
 */
#include "app/qt_run_ui.h"

#include <QGuiApplication>

#include "run/browse_for_folder.h"
#include "run/run_messages.h"
#include "ui/window_texts.h"

namespace {

// Hands the browse request to the window's services, so tests can answer for the user.
class ServicesFolderBrowser : public vizod::FolderBrowser {
 public:
  // Keeps only a reference and a pointer, so it must not outlive the services and parent it was
  // given; SelectFolder keeps it on the stack for a single call.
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

void QtRunUi::ShowPlain(const std::string& text) {
  // Plain messages are captioned with the application's display name rather than one of the run's
  // fixed captions.
  services_.ShowMessage(parent_, QGuiApplication::applicationDisplayName(), QString::fromUtf8(text),
                        QMessageBox::NoIcon);
}

void QtRunUi::ShowError(const std::string& text) {
  services_.ShowMessage(parent_, QString::fromUtf8(vizod::kErrorCaption), QString::fromUtf8(text),
                        QMessageBox::Critical);
}

void QtRunUi::ShowDetection(const std::string& text, bool failure) {
  // A failed detection gets the Critical icon; a successful one gets no icon at all.
  services_.ShowMessage(parent_, QString::fromUtf8(vizod::kDetectionCaption),
                        QString::fromUtf8(text),
                        failure ? QMessageBox::Critical : QMessageBox::NoIcon);
}

bool QtRunUi::ConfirmDetection(const std::string& text) {
  return services_.Confirm(parent_, QString::fromUtf8(vizod::kDetectionCaption),
                           QString::fromUtf8(text), QMessageBox::NoIcon);
}

// A batch ready to send is done; one written that should not be sent calls for attention.
void QtRunUi::ShowCompletion(const std::string& text, bool accepted, const std::string& folder) {
  // With accepted true the message shows kDoneCaption and the Information icon; with false it
  // shows kWarningCaption and the Warning icon. The folder is a native path, so it is decoded as
  // local 8-bit rather than UTF-8.
  services_.ShowCompletion(
      parent_, QString::fromUtf8(accepted ? vizod::kDoneCaption : vizod::kWarningCaption),
      QString::fromUtf8(text), accepted ? QMessageBox::Information : QMessageBox::Warning,
      QString::fromLocal8Bit(folder));
}

bool QtRunUi::ConfirmReplace(const std::string& text) {
  // The two answers are labelled kReplaceAnswer and kKeepAnswer, in that order; the result is
  // whatever AskYesNo reports for that choice.
  return services_.AskYesNo(parent_, QString::fromUtf8(vizod::kWarningCaption),
                            QString::fromUtf8(text), QString::fromUtf8(vizod::kReplaceAnswer),
                            QString::fromUtf8(vizod::kKeepAnswer));
}

std::string QtRunUi::SelectFolder(const std::string& title, const std::string& initialFolder,
                                  bool allowNewFolder) {
  // Lives only for this call, which is as long as the adapter's reference to services_ stays
  // valid.
  ServicesFolderBrowser browser(services_, parent_);
  return vizod::SelectFolder(title, initialFolder, allowNewFolder, browser);
}
