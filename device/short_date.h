#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vizod {

// The short date form of the user's regional settings, shared by the program (which writes the
// period) and the device library (which reads it back), so that both always agree. The pattern
// uses d, M and y letters ("dd/MM/yyyy" for pt_BR, "M/d/yyyy" or "MM/dd/yyyy" for en_US); the
// year is always written and read with four digits.
std::string RegionalShortDatePattern();
std::string FormatShortDate(const std::chrono::year_month_day& date, std::string_view pattern);
std::string FormatShortDate(const std::chrono::year_month_day& date);
// Nothing when the text is not a valid date in the pattern.
std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text,
                                                          std::string_view pattern);
std::optional<std::chrono::year_month_day> ParseShortDate(std::string_view text);

}  // namespace vizod
