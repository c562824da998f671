#include "run/period_check.h"
#include "base/date_text.h"

#include <cstdio>

namespace vizod {

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The latest period that may be generated on `today`: from `start` when it is not after
// yesterday, else from the first of yesterday's month, up to yesterday.
std::string LatestPeriod(const year_month_day& start, const year_month_day& today) {
  const year_month_day yesterday{sys_days{today} - std::chrono::days{1}};
  const year_month_day from =
      start <= yesterday ? start : yesterday.year() / yesterday.month() / std::chrono::day{1};
  return "O período mais recente que pode ser gerado hoje é de " + ShownDateText(from) + " a " +
         ShownDateText(yesterday) + ".";
}

}  // namespace

std::optional<std::string> PeriodRefusal(const year_month_day& start, const year_month_day& end,
                                         const year_month_day& today) {
  if (end < start) {
    return "Período inválido: a data final (" + ShownDateText(end) +
           ") é anterior à data inicial (" + ShownDateText(start) +
           ").\r\nCorrija as datas e gere de novo. " + LatestPeriod(start, today);
  }
  if (end >= today) {
    return "Período inválido: a data final (" + ShownDateText(end) +
           ") precisa ser anterior a hoje (" + ShownDateText(today) +
           "), porque o movimento do dia ainda não terminou e a prefeitura recusa um lote de data "
           "futura.\r\nCorrija a data final e gere de novo. " +
           LatestPeriod(start, today);
  }
  return std::nullopt;
}

}  // namespace vizod
