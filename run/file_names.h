#pragma once

#include <string>
#include <string_view>

namespace vizod {

// Whether a (trimmed) printer serial number can stand inside the run's file names "TDM" + serial +
// ".TXT" and "RPS_" + serial + ".TXT" on any of our platforms without naming another folder:
// no control character, none of < > : " / \ | ? *, and no ".." in the resulting names.
bool SerialFitsFileName(std::string_view serial);

// The path of file `name` in `folder`; a folder that already ends with a separator (a root such
// as "/" or "C:\\") gets no second one.
std::string PathInFolder(const std::string& folder, std::string_view name);

}  // namespace vizod
