#pragma once

#include <string>
#include <string_view>

namespace vizod {

// Whether a (trimmed) printer serial number can stand inside the file names made of it ("TDM" +
// serial + ".TXT", "RPS_" + serial + "_...", "RELATORIO_" + serial + "_...") on any of our
// platforms without naming another folder: no control character, none of < > : " / \ | ? *, and
// no ".." in the resulting names. The one rule for every file the program names by a serial.
bool SerialFitsFileName(std::string_view serial);

// The path of file `name` in `folder`; a folder that already ends with a separator (a root such
// as "/" or "C:\\") gets no second one, and no folder at all gives the name alone.
std::string PathInFolder(const std::string& folder, std::string_view name);

}  // namespace vizod
