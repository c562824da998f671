/*
 * Adapts the vizod ini helpers to QString. Paths are converted to local 8-bit form, and values are
 * converted from UTF-8 to Windows-1252 on the way into the file and back again on the way out.
 */
#include "app/settings.h"

#include "base/ini_file.h"
#include "base/text.h"

std::string NativePath(const QString& path) {
  return path.toLocal8Bit().toStdString();
}

QString ReadSetting(const QString& iniPath, const char* section, const char* key,
                    const QString& defaultValue) {
  // The default is converted to Windows-1252 as well, so a value read from the file and a default
  // that is returned both come back through the same conversion.
  const std::string value = vizod::ReadIniString(
      NativePath(iniPath), section, key, vizod::Utf8ToWindows1252(defaultValue.toStdString()));
  return QString::fromStdString(vizod::Windows1252ToUtf8(value));
}

void WriteSetting(const QString& iniPath, const char* section, const char* key,
                  const QString& value) {
  vizod::WriteIniString(NativePath(iniPath), section, key,
                        vizod::Utf8ToWindows1252(value.toStdString()));
}
