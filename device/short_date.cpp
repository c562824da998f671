/*
 * Turns the platform's short date format into a pattern of d, M and y runs, and formats and parses
 * dates with it. The two converters refuse what such runs cannot say, such as day or month names.
 * RegionalShortDatePattern widens every year to four digits and falls back to dd/MM/yyyy when a
 * field is missing. Formatting and parsing walk the pattern run by run: each letter run is one
 * field, and anything else is literal text.
 */
#include "device/short_date.h"

#include "device/short_date_pattern.h"

#include <cctype>
#include <cstdio>

namespace vizod {

namespace {

using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

constexpr const char* kFallbackPattern = "dd/MM/yyyy";

bool IsPatternLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y';
}

// Length of the run of the same letter that starts at `i`.
std::size_t RunLength(std::string_view pattern, std::size_t i) {
  std::size_t n = 1;
  while (i + n < pattern.size() && pattern[i + n] == pattern[i]) ++n;
  return n;
}

// Any run of y becomes yyyy: two-digit years are never written nor accepted.
std::string WithFourDigitYear(std::string_view pattern) {
  std::string result;
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t n = RunLength(pattern, i);
    if (pattern[i] == 'y')
      result += "yyyy";
    else
      result.append(pattern.substr(i, n));
    i += n;
  }
  return result;
}

bool HasDayMonthYear(std::string_view pattern) {
  return pattern.find('d') != std::string_view::npos &&
         pattern.find('M') != std::string_view::npos && pattern.find('y') != std::string_view::npos;
}

void AppendNumber(std::string& out, unsigned value, int minDigits) {
  char buffer[16];
  // %0*u pads to minDigits: 7 with 2 gives 07, and year 987 with 4 gives 0987; wider values are
  // written whole.
  std::snprintf(buffer, sizeof buffer, "%0*u", minDigits, value);
  out += buffer;
}

// Reads between minDigits and maxDigits decimal digits at `pos`.
std::optional<unsigned> ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                                   std::size_t maxDigits) {
  unsigned value = 0;
  std::size_t digits = 0;
  // Stopping at maxDigits lets fields without separators follow each other: under ddMMyyyy the day
  // takes two digits and leaves the rest. Four digits at most cannot overflow.
  while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    ++pos;
    ++digits;
  }
  if (digits < minDigits) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> ShortDatePatternFromStrftime(std::string_view format) {
  std::string pattern;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      // Letters of the d/M/y alphabet would read as fields; such formats are not short dates.
      if (IsPatternLetter(format[i])) return std::nullopt;
      pattern.push_back(format[i]);
      continue;
    }
    // A lone % at the end refuses the format, and so does a modifier at the end, which stays the
    // conversion and reaches default.
    if (++i == format.size()) return std::nullopt;
    char conversion = format[i];
    // Modifiers (%Ey, %Od, %-d ...) ask for another rendering of the same field.
    if ((conversion == 'E' || conversion == 'O' || conversion == '-' || conversion == '_' ||
         conversion == '0') &&
        i + 1 < format.size())
      conversion = format[++i];
    switch (conversion) {
      // Example: %d.%m.%Y becomes dd.MM.yyyy, and %e adds a single d, a day without padding.
      case 'd':
        pattern += "dd";
        break;
      case 'e':
        pattern += "d";
        break;
      case 'm':
        pattern += "MM";
        break;
      case 'y':
      case 'Y':
      case 'C':
        pattern += "yyyy";
        break;
      case 'D':
        pattern += "MM/dd/yyyy";
        break;
      case 'F':
        pattern += "yyyy-MM-dd";
        break;
      case '%':
        pattern += "%";
        break;
      default:
        return std::nullopt;
    }
  }
  return pattern;
}

std::optional<std::string> ShortDatePatternFromWindows(std::string_view picture) {
  for (std::size_t i = 0; i < picture.size();) {
    const std::size_t n = RunLength(picture, i);
    const char c = picture[i];
    // Three or more d or M name the weekday or the month; other letters, such as an era, and
    // quoted text are refused, while y runs of any length are widened later.
    if ((c == 'd' || c == 'M') && n > 2) return std::nullopt;
    const bool isOtherLetter = std::isalpha(static_cast<unsigned char>(c)) && !IsPatternLetter(c);
    if (isOtherLetter || c == '\'') return std::nullopt;
    i += n;
  }
  return std::string(picture);
}

std::string RegionalShortDatePattern() {
  std::string pattern = WithFourDigitYear(PlatformShortDatePattern().value_or(kFallbackPattern));
  // Example: a pattern yyyy-MM has no d and gives way to the fallback.
  return HasDayMonthYear(pattern) ? pattern : std::string(kFallbackPattern);
}

std::string FormatShortDate(const year_month_day& date, std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t n = RunLength(pattern, i);
    switch (pattern[i]) {
      case 'd':
        // One letter writes no padding: day 5 is 5 under d and 05 under dd, while the year always
        // gets four digits.
        AppendNumber(out, static_cast<unsigned>(date.day()), n >= 2 ? 2 : 1);
        break;
      case 'M':
        AppendNumber(out, static_cast<unsigned>(date.month()), n >= 2 ? 2 : 1);
        break;
      case 'y':
        AppendNumber(out, static_cast<unsigned>(static_cast<int>(date.year())), 4);
        break;
      default:
        out.append(pattern.substr(i, n));
        break;
    }
    i += n;
  }
  return out;
}

std::string FormatShortDate(const year_month_day& date) {
  return FormatShortDate(date, RegionalShortDatePattern());
}

// Day and month take one or two digits whatever the pattern's letter count, as a user types
// them; the year takes exactly four.
std::optional<year_month_day> ParseShortDate(std::string_view text, std::string_view pattern) {
  std::optional<unsigned> d, m, y;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pattern.size();) {
    const std::size_t n = RunLength(pattern, i);
    switch (pattern[i]) {
      case 'd':
        d = ReadNumber(text, pos, 1, 2);
        if (!d) return std::nullopt;
        break;
      case 'M':
        m = ReadNumber(text, pos, 1, 2);
        if (!m) return std::nullopt;
        break;
      case 'y':
        y = ReadNumber(text, pos, 4, 4);
        if (!y) return std::nullopt;
        break;
      default:
        // Separators must match exactly: under dd/MM/yyyy a dash where the slash goes fails.
        if (text.substr(pos, n) != pattern.substr(i, n)) return std::nullopt;
        pos += n;
        break;
    }
    i += n;
  }
  // All of the text must be used and each field read; a pattern that lacks a field gives nothing.
  if (pos != text.size() || !d || !m || !y) return std::nullopt;
  const year_month_day date{year(static_cast<int>(*y)), month(*m), day(*d)};
  // ok() rejects a day beyond its month's length, such as 31 in month 4, and a month of 0 or 13.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::optional<year_month_day> ParseShortDate(std::string_view text) {
  return ParseShortDate(text, RegionalShortDatePattern());
}

}  // namespace vizod
