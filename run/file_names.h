#pragma once

#include <string>
#include <string_view>

namespace vizod {

// Whether a (trimmed) printer serial number can stand inside the run's file names "TDM" + serial +
// ".TXT" and "RPS_" + serial + ".TXT" on any of our platforms without naming another folder:
// no control character, none of < > : " / \ | ? *, and no ".." in the resulting names.
bool SerialFitsFileName(std::string_view serial);

}  // namespace vizod
