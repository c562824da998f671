#include "app/start_up.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTranslator>
#include <QWidget>
#include <clocale>

#include "base/folders.h"

namespace {

// Qt's own dialogs and buttons ("Open", "Cancel", ...) in the language of the rest of the window.
void LoadQtPortuguese() {
  auto* translator = new QTranslator(qApp);
  if (translator->load(QStringLiteral("qtbase_pt_BR"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace

void InitialiseApplication() {
  // QApplication takes the user's locale for the C library too: under pt_BR every printf and
  // strtod of the process would then write and read decimal commas, in the report's charts, the
  // settings and everything else the program writes for other programs to read. Qt formats what
  // the window shows through its own QLocale, which this leaves alone.
  std::setlocale(LC_NUMERIC, "C");
  // The name, not the display name: Qt appends a display name to every window's title bar,
  // and each title bar must read its own caption only.
  QApplication::setApplicationName(kApplicationTitle);
  QGuiApplication::setDesktopFileName(QStringLiteral("vizod-u"));
  QApplication::setWindowIcon(ProgramIcon());
  LoadQtPortuguese();
}

QString ProgramFolder() {
  return QString::fromLocal8Bit(vizod::ProgramFolder());
}

QIcon ProgramIcon() {
  // A coupon leaving a printer: paper with printed lines over a dark printer body.
  QPixmap pixmap(64, 64);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 2));
  painter.setBrush(Qt::white);
  painter.drawRect(QRectF(16, 4, 32, 40));
  painter.setPen(QPen(QColor(0, 90, 160), 2));
  for (int y = 12; y <= 32; y += 6) painter.drawLine(21, y, 43, y);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(60, 60, 70));
  painter.drawRoundedRect(QRectF(4, 36, 56, 24), 4, 4);
  painter.setBrush(QColor(0, 170, 80));
  painter.drawEllipse(QRectF(48, 44, 6, 6));
  painter.end();
  return QIcon(pixmap);
}

void CentreOnDesktop(QWidget& window) {
  if (const QScreen* desktop = window.screen()) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(desktop->availableGeometry().center());
    window.move(frame.topLeft());
  }
}

QFont WindowFont(const QString& family, int pixelSize, bool bold) {
  QFont font(family);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}
