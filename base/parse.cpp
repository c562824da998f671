/*
 * Parses plain decimal numbers and YYYY-MM-DD dates, each date field going through the number
 * parser.
 */
#include "base/parse.h"

#include <limits>

namespace vizod {

std::optional<std::uint64_t> ParseWholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Refuses before multiplying when value*10+digit would pass kMax: value 1844674407370955161
    // with digit 6 exceeds (kMax-6)/10 = 1844674407370955160.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::chrono::year_month_day> ParseIsoDate(std::string_view text) {
  // Only the dashes are checked here; ParseWholeNumber refuses any non-digit in the fields.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = ParseWholeNumber(text.substr(0, 4));
  const auto month = ParseWholeNumber(text.substr(5, 2));
  const auto day = ParseWholeNumber(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(*year)},
                                         std::chrono::month{static_cast<unsigned>(*month)},
                                         std::chrono::day{static_cast<unsigned>(*day)}};
  // Month 13, or a day the month lacks such as 2023-02-29, leaves ok() false.
  if (!date.ok()) return std::nullopt;
  return date;
}

}  // namespace vizod
