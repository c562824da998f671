/*
 * Converts the message to std::string and back, then shows it captioned with the application
 * display name and a critical icon.
 */
#include "app/error_report.h"

#include <QGuiApplication>

#include "ui/window_texts.h"

QString ErrorReportText(const QString& text) {
  return QString::fromStdString(vizod::ErrorReportText(text.toStdString()));
}

void ShowErrorReport(WindowServices& services, QWidget* parent, const QString& text) {
  services.ShowMessage(parent, QGuiApplication::applicationDisplayName(), ErrorReportText(text),
                       QMessageBox::Critical);
}
