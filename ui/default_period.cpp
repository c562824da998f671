/*
 * Works through sys_days and year_month arithmetic, so month and year borders roll over without
 * counting days by hand.
 */
#include "ui/default_period.h"

namespace vizod {

Period DefaultPeriod(const std::chrono::year_month_day& today,
                     const std::optional<std::chrono::year_month_day>& lastEnd) {
  using std::chrono::sys_days;
  const std::chrono::year_month_day yesterday{sys_days{today} - std::chrono::days{1}};
  if (!lastEnd) {
    // In January, subtracting a month from year_month gives December of the year before.
    const std::chrono::year_month previous =
        std::chrono::year_month{today.year(), today.month()} - std::chrono::months{1};
    return {previous / std::chrono::day{1},
            std::chrono::year_month_day{previous / std::chrono::last}};
  }
  const std::chrono::year_month_day next{sys_days{*lastEnd} + std::chrono::days{1}};
  // A lastEnd of yesterday or later would put the start after the end, so both ends become
  // yesterday.
  if (next > yesterday) return {yesterday, yesterday};
  return {next, yesterday};
}

}  // namespace vizod
