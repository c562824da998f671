#include "app/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

QString QtPatterns(const QString& patterns) {
  QStringList list = patterns.split(u';', Qt::SkipEmptyParts);
#ifndef _WIN32
  for (QString& pattern : list)
    if (pattern.trimmed() == QStringLiteral("*.*")) pattern = QStringLiteral("*");
#endif
  return list.join(u' ');
}

// The file chosen last goes into the name field only. Selecting it would make Qt list it whatever
// the filter, and open the dialog in its folder rather than the remembered one.
void ShowLastChoice(QFileDialog& fileDialog, const QString& fileName) {
  if (fileName.isEmpty()) return;
  auto* nameEdit = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!nameEdit) {
    fileDialog.selectFile(fileName);
    return;
  }
  // Without its signals the edit does not complete the name, which selects it all the same.
  const QSignalBlocker quiet(nameEdit);
  nameEdit->setText(fileName);
}

}  // namespace

QStringList FilterDescriptions(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList descriptions;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) descriptions << parts[i];
  return descriptions;
}

QStringList QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    filters << parts[i] + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + u')';
  return filters;
}

void ConfigureFileDialog(QFileDialog& fileDialog, const OpenDialog& dialog) {
  fileDialog.setAcceptMode(QFileDialog::AcceptOpen);
  fileDialog.setFileMode(QFileDialog::AnyFile);
  fileDialog.setOption(QFileDialog::HideNameFilterDetails, true);
  fileDialog.setSizeGripEnabled(true);
  const QStringList filters = QtNameFilters(dialog.Filter);
  fileDialog.setNameFilters(filters);
  if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
    fileDialog.selectNameFilter(filters[dialog.FilterIndex - 1]);
  if (!dialog.InitialDir.isEmpty()) fileDialog.setDirectory(dialog.InitialDir);
  // Qt greys out, but still lists, the files the selected filter leaves out: an ".MF" file
  // among the ".MFD" ones reads as a match. Hide them instead.
  if (auto* model = fileDialog.findChild<QFileSystemModel*>()) model->setNameFilterDisables(false);
  ShowLastChoice(fileDialog, dialog.FileName);
}

void TakeChoice(const QFileDialog& fileDialog, OpenDialog& dialog) {
  dialog.FileName = QDir::toNativeSeparators(fileDialog.selectedFiles().constFirst());
  // The dialog names the entry in use by what it shows: the description alone.
  const QString selected = fileDialog.selectedNameFilter();
  qsizetype index = FilterDescriptions(dialog.Filter).indexOf(selected);
  if (index < 0) index = fileDialog.nameFilters().indexOf(selected);
  if (index >= 0) dialog.FilterIndex = static_cast<int>(index) + 1;
}
