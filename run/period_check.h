#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vizod {

// Why a run may not generate the period from `start` to `end` on `today`, and the latest period
// it may: a period that ends before it starts, or that ends today or later (the day's movement
// is not over, and the prefeitura refuses a batch dated in the future). Nothing when the period
// may be generated.
std::optional<std::string> PeriodRefusal(const std::chrono::year_month_day& start,
                                         const std::chrono::year_month_day& end,
                                         const std::chrono::year_month_day& today);

}  // namespace vizod
