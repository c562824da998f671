#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vizod {

// A locale's strftime date format ("%d/%m/%Y", "%m/%d/%y") as a d/M/yyyy pattern; nothing for a
// format that is not all numbers (month names, weekdays).
std::optional<std::string> ShortDatePatternFromStrftime(std::string_view format);

}  // namespace vizod
