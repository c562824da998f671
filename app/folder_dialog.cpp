#include "app/folder_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <vector>

namespace {

// The instruction above the folders, as the shell's folder browser shows it: a title bar may be
// cut by the window manager, or missing without one. The dialog's grid moves one row down.
void ShowInstruction(QFileDialog& dialog, const QString& text) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  struct Placed {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Placed> placed;
  for (int i = 0; i < grid->count(); ++i) {
    Placed p{grid->itemAt(i), 0, 0, 0, 0};
    grid->getItemPosition(i, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    placed.push_back(p);
  }
  const int columns = grid->columnCount();
  while (grid->count() > 0) grid->takeAt(0);
  for (const Placed& p : placed)
    grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
  auto* label = new QLabel(text, &dialog);
  label->setObjectName(QStringLiteral("instruction"));
  label->setWordWrap(true);
  grid->addWidget(label, 0, 0, 1, columns);
}

QLineEdit* NameField(QFileDialog& dialog) {
  return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// While the user types a path, Qt's dialog selects the folders the text names so far ("/", then
// "/tmp", ...) and, when the field has lost the keyboard focus (after a warning, say), writes
// those selected names back over the field as `"/" "tmp"`. The text then no longer names what the
// user typed. Without that selection the field holds exactly what was typed; picking a folder in
// the list still fills it.
void KeepTypedText(QFileDialog& dialog) {
  if (QLineEdit* field = NameField(dialog))
    QObject::disconnect(field, SIGNAL(textChanged(QString)), &dialog,
                        SLOT(_q_autoCompleteFileName(QString)));
}

QString ExpandHome(const QString& typed) {
#ifndef _WIN32
  if (typed == u'~' || typed.startsWith(QStringLiteral("~/")))
    return QDir::homePath() + typed.mid(1);
#endif
  return typed;
}

}  // namespace

QString ResolveTypedFolder(const QString& typed, const QString& shownFolder) {
  const QString path =
      typed.isEmpty() ? shownFolder : QDir(shownFolder).absoluteFilePath(ExpandHome(typed));
  const QFileInfo info(path);
  if (path.isEmpty() || !info.isDir()) return {};
  return QDir::cleanPath(info.absoluteFilePath());
}

QString FolderNotFoundMessage(const QString& typed) {
  return QStringLiteral(
             "Pasta não encontrada:\n%1\nVerifique o nome digitado ou escolha uma "
             "pasta da lista.")
      .arg(typed);
}

void FolderDialog::accept() {
  QLineEdit* field = NameField(*this);
  const QString typed = field ? field->text() : QString();
  const QString folder = ResolveTypedFolder(typed, directory().absolutePath());
  if (folder.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), FolderNotFoundMessage(typed));
    activateWindow();
    if (field) {
      field->setFocus();
      field->selectAll();
    }
    return;
  }
  chosen_ = folder;
  // Past QFileDialog on purpose: its accept would judge the typed text again by its own rules.
  QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
}

void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request) {
  dialog.setWindowTitle(QString::fromUtf8(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Without the new-folder button the user cannot make a folder from the dialog.
  dialog.setOption(QFileDialog::ReadOnly, (request.flags & vizod::kBifNoNewFolderButton) != 0);
  ShowInstruction(dialog, QString::fromUtf8(request.title));
  KeepTypedText(dialog);
  if (request.hasCallback) dialog.setDirectory(QString::fromUtf8(request.initialFolder));
}

std::string QtFolderBrowser::Browse(const vizod::BrowseRequest& request) {
  FolderDialog dialog(parent_);
  ConfigureFolderDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenFolder().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.ChosenFolder()).toUtf8().toStdString();
}
