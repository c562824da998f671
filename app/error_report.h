#pragma once

#include <QString>
#include <exception>

#include "app/window_services.h"

// The application's general error report: an error that ends a handler is shown captioned with
// the application title, with the error icon and one "OK" button, and the program goes on.

// The text as the report shows it: a full stop is added when the last character's code is
// above that of ".".
QString ErrorReportText(const QString& text);

void ShowErrorReport(WindowServices& services, QWidget* parent, const QString& text);

// Runs a handler body so that no exception ever leaves it: what escapes is reported. Steps the
// handler completed stay done.
template <class Body>
void RunGuarded(WindowServices& services, QWidget* parent, Body&& body) {
  try {
    body();
  } catch (const std::exception& error) {
    ShowErrorReport(services, parent, QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorReport(services, parent, QStringLiteral("Unknown error"));
  }
}
