#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vizod {

// A locale's strftime date format ("%d/%m/%Y", "%m/%d/%y") as a d/M/yyyy pattern; nothing for a
// format that is not all numbers (month names, weekdays).
std::optional<std::string> ShortDatePatternFromStrftime(std::string_view format);

// A Windows short date picture ("dd/MM/yyyy", "M/d/yy") as a pattern; nothing for one that names
// days or months ("ddd", "MMM"), has an era ("g") or quoted text.
std::optional<std::string> ShortDatePatternFromWindows(std::string_view picture);

// The user's short date pattern as the system states it; nothing when it has none that is all
// numbers. One implementation per platform: short_date_posix.cpp, short_date_win32.cpp.
std::optional<std::string> PlatformShortDatePattern();

}  // namespace vizod
