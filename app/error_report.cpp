#include "app/error_report.h"

#include <QGuiApplication>

QString ErrorReportText(const QString& text) {
  if (!text.isEmpty() && text.back().unicode() > u'.') return text + u'.';
  return text;
}

void ShowErrorReport(WindowServices& services, QWidget* parent, const QString& text) {
  services.ShowMessage(parent, QGuiApplication::applicationDisplayName(), ErrorReportText(text),
                       QMessageBox::Critical);
}
