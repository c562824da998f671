#pragma once

#include <string>

#include "run/browse_for_folder.h"

class QFileDialog;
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

void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request);
