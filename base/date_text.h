#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace vizod {

// A calendar day written out, the one home of each form the program writes.

// "20261101": file names and the report's figures.
std::string CompactDateText(std::chrono::year_month_day day);
// The local time of `when` in the form strftime makes of `format` ("%d/%m/%Y %H:%M"); empty
// when the system cannot say it.
std::string LocalTimeText(std::time_t when, const char* format);
// "2026-11-01": settings files and the command line (base/parse.h's ParseIsoDate reads it).
std::string IsoDateText(std::chrono::year_month_day day);
// "01/11/2026": the form the user reads in messages.
std::string ShownDateText(std::chrono::year_month_day day);

}  // namespace vizod
