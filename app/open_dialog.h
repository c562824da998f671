#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QFileDialog;

// The window's one file-open dialog. It keeps what the next showing is given, and the full path
// of the file chosen last, which it shows in its file-name field at the next opening.
class OpenDialog : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Description and pattern pairs separated by "|": "Todos (*.*)|*.*|...".
  QString Filter;
  // The selected entry of Filter, counted from 1.
  int FilterIndex = 1;
  QString InitialDir;
  QString FileName;
};

// The Qt name filters of a "|"-separated filter text. The description is what the user reads (the
// dialog hides the pattern list that Qt needs); "*.*" means every file, also outside Windows.
QStringList QtNameFilters(const QString& filter);

// The descriptions of a "|"-separated filter text, in order.
QStringList FilterDescriptions(const QString& filter);

// Single selection of a file that need not exist, no title and no default extension of its own.
void ConfigureFileDialog(QFileDialog& fileDialog, const OpenDialog& dialog);

// Copies the confirmed choice back: the native full path and the filter entry in use.
void TakeChoice(const QFileDialog& fileDialog, OpenDialog& dialog);
