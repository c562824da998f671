#pragma once

#include <string>

#include "app/window_services.h"
#include "run/browse_for_folder.h"
#include "run/generation_run.h"

class QWidget;

// The folder browser outside Windows: Qt's own directory dialog, with the request's title,
// preselecting InitialFolder() when the request carries the callback.
class QtFolderBrowser : public vizod::FolderBrowser {
 public:
  explicit QtFolderBrowser(QWidget* parent) : parent_(parent) {}
  std::string Browse(const vizod::BrowseRequest& request) override;

 private:
  QWidget* parent_;
};

class QFileDialog;
void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request);

// The run's messages and folder chooser, shown through the window's services.
class QtRunUi : public vizod::RunUi {
 public:
  QtRunUi(WindowServices& services, QWidget* parent) : services_(services), parent_(parent) {}

  void ShowPlain(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowDetection(const std::string& text, bool failure) override;
  std::string SelectFolder(const std::string& title, const std::string& initialFolder,
                           bool allowNewFolder) override;

 private:
  WindowServices& services_;
  QWidget* parent_;
};
