#pragma once

#include <QFileDialog>
#include <QString>
#include <string>

#include "run/browse_for_folder.h"

class QWidget;

// The folder browser outside Windows: Qt's own directory dialog, with the request's title,
// preselecting the request's initial folder when the request carries the callback.
class QtFolderBrowser : public vizod::FolderBrowser {
 public:
  explicit QtFolderBrowser(QWidget* parent) : parent_(parent) {}
  std::string Browse(const vizod::BrowseRequest& request) override;

 private:
  QWidget* parent_;
};

void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request);

// The folder that the text of the dialog's name field stands for: the field empty, the folder
// shown; otherwise the text as a path, taken from the folder shown when relative. The clean
// absolute path when that is an existing folder, the empty text otherwise.
QString ResolveTypedFolder(const QString& typed, const QString& shownFolder);

// The directory dialog that gives exactly the folder the user typed or picked: a name that is
// not an existing folder is refused with a warning and the dialog stays open.
class FolderDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit FolderDialog(QWidget* parent) : QFileDialog(parent) {}
  // The accepted folder, absolute, with '/' separators.
  QString ChosenFolder() const { return chosen_; }

 public slots:
  void accept() override;

 private:
  QString chosen_;
};

// The refusal of a name that is not an existing folder.
QString FolderNotFoundMessage(const QString& typed);
