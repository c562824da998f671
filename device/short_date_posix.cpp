#include <langinfo.h>

#include "device/short_date_pattern.h"

namespace vizod {

// The C library's date format for the current LC_TIME.
std::optional<std::string> PlatformShortDatePattern() {
  const char* format = nl_langinfo(D_FMT);
  if (format == nullptr) return std::nullopt;
  return ShortDatePatternFromStrftime(format);
}

}  // namespace vizod
