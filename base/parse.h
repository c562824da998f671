#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vizod {

// How settings files, scenarios and command lines give numbers and dates. The conversion's own
// number texts follow other rules (convert/number_text.h).

// A whole number written in decimal digits only: no sign, no blanks. Nothing for any other text
// or for a value beyond 64 bits.
std::optional<std::uint64_t> ParseWholeNumber(std::string_view text);

// A calendar date written YYYY-MM-DD; nothing for any other text or a day the calendar lacks.
std::optional<std::chrono::year_month_day> ParseIsoDate(std::string_view text);

}  // namespace vizod
