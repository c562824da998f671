#pragma once

#include <QString>
#include <string>

namespace vizod {

// Windows-1252, the code page of every text file the program writes. Characters that the code
// page cannot hold become "?".
std::string ToCp1252(const QString& text);
QString FromCp1252(const std::string& bytes);

}  // namespace vizod
