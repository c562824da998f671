#pragma once

#include <QString>

#include "ui/window_texts.h"

class QIcon;

// The application title: the taskbar name, the caption of plain messages and of the general
// error report, the product name in the About box.
inline const QString kApplicationTitle = QString::fromUtf8(vizod::kApplicationTitle);

// Sets the application title, the program's icon and Qt's Portuguese texts; the first step of
// start-up.
void InitialiseApplication();

// The folder that holds the program file, with its trailing separator, whatever the working
// folder.
QString ProgramFolder();

// The program's icon, drawn rather than shipped.
QIcon ProgramIcon();

// Centres a window on the desktop it shows on.
class QWidget;
void CentreOnDesktop(QWidget& window);

// A font of the given family and pixel size; where the family is missing, the nearest sans-serif
// font of that size stands in.
class QFont;
QFont WindowFont(const QString& family, int pixelSize, bool bold = false);
