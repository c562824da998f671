/*
 * Writes a chrono calendar day in three fixed digit layouts through snprintf, and a time_t as
 * local time through strftime.
 */
#include "base/date_text.h"

#include <cstdio>
#include <ctime>

namespace vizod {

namespace {

// These turn the chrono fields into plain int and unsigned, the types that %d and %u expect.
int Year(std::chrono::year_month_day day) {
  return static_cast<int>(day.year());
}
unsigned Month(std::chrono::year_month_day day) {
  return static_cast<unsigned>(day.month());
}
unsigned Day(std::chrono::year_month_day day) {
  return static_cast<unsigned>(day.day());
}

}  // namespace

std::string CompactDateText(std::chrono::year_month_day day) {
  // A chrono year takes at most six characters ("-32767"), so the longest form is 12 characters
  // plus the terminator, within 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02u%02u", Year(day), Month(day), Day(day));
  return text;
}

std::string IsoDateText(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", Year(day), Month(day), Day(day));
  return text;
}

std::string ShownDateText(std::chrono::year_month_day day) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", Day(day), Month(day), Year(day));
  return text;
}

std::string LocalTimeText(std::time_t when, const char* format) {
  std::tm local{};
#if defined(_WIN32)
  if (localtime_s(&local, &when) != 0) return "";
#else
  if (localtime_r(&when, &local) == nullptr) return "";
#endif
  char text[64];
  // strftime gives 0 when the text does not fit 64 bytes or comes out empty; either way the result
  // is an empty string.
  if (std::strftime(text, sizeof text, format, &local) == 0) return "";
  return text;
}

}  // namespace vizod
