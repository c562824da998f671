#include "app/folder_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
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

}  // namespace

void ConfigureFolderDialog(QFileDialog& dialog, const vizod::BrowseRequest& request) {
  dialog.setWindowTitle(QString::fromUtf8(request.title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // Without the new-folder button the user cannot make a folder from the dialog.
  dialog.setOption(QFileDialog::ReadOnly, (request.flags & vizod::kBifNoNewFolderButton) != 0);
  ShowInstruction(dialog, QString::fromUtf8(request.title));
  if (request.hasCallback) dialog.setDirectory(QString::fromLocal8Bit(vizod::InitialFolder()));
}

std::string QtFolderBrowser::Browse(const vizod::BrowseRequest& request) {
  QFileDialog dialog(parent_);
  ConfigureFolderDialog(dialog, request);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QDir::toNativeSeparators(dialog.selectedFiles().constFirst()).toLocal8Bit().toStdString();
}
