#include <windows.h>

#include "device/short_date_pattern.h"

namespace vizod {

// The short date picture of the user's regional settings.
std::optional<std::string> PlatformShortDatePattern() {
  char buffer[80] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, buffer, sizeof buffer) <= 0)
    return std::nullopt;
  return ShortDatePatternFromWindows(buffer);
}

}  // namespace vizod
