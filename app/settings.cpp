#include "app/settings.h"

#include "app/cp1252.h"
#include "base/ini_file.h"

std::string NativePath(const QString& path) {
  return path.toLocal8Bit().toStdString();
}

QString ReadSetting(const QString& iniPath, const char* section, const char* key,
                    const QString& defaultValue) {
  return vizod::FromCp1252(
      vizod::ReadIniString(NativePath(iniPath), section, key, vizod::ToCp1252(defaultValue)));
}

void WriteSetting(const QString& iniPath, const char* section, const char* key,
                  const QString& value) {
  vizod::WriteIniString(NativePath(iniPath), section, key, vizod::ToCp1252(value));
}
