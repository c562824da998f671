#pragma once

#include <QString>

// The settings files as the window uses them: full paths and values as QString, stored in the
// file as Windows-1252.
QString ReadSetting(const QString& iniPath, const char* section, const char* key,
                    const QString& defaultValue);
void WriteSetting(const QString& iniPath, const char* section, const char* key,
                  const QString& value);

// The native 8-bit form of a path, as files are opened by.
std::string NativePath(const QString& path);
