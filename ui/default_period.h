#pragma once

#include <chrono>
#include <optional>

namespace vizod {

struct Period {
  std::chrono::year_month_day start;
  std::chrono::year_month_day end;
};

// The period the window proposes on `today`: from the day after `lastEnd`, the end of the last
// period generated for the printer, up to yesterday; the previous calendar month when nothing
// was generated yet. When the last period already reaches yesterday there is nothing new: the
// proposal is yesterday alone, the latest period a run accepts.
Period DefaultPeriod(const std::chrono::year_month_day& today,
                     const std::optional<std::chrono::year_month_day>& lastEnd);

}  // namespace vizod
