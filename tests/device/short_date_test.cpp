#include "device/short_date.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "device/short_date_pattern.h"

namespace vizod {
namespace {

using namespace std::chrono;

constexpr year_month_day kDate{year(2026), month(3), day(7)};

TEST(ShortDate, FormatAndParseAgreeForEachPattern) {
  struct Case {
    const char* pattern;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"dd/MM/yyyy", "07/03/2026"}, {"MM/dd/yyyy", "03/07/2026"}, {"M/d/yyyy", "3/7/2026"},
      {"d/M/yy", "7/3/2026"},       {"yyyy-MM-dd", "2026-03-07"}, {"dd.MM.yyyy", "07.03.2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatShortDate(kDate, c.pattern), c.text) << c.pattern;
    EXPECT_EQ(ParseShortDate(c.text, c.pattern), kDate) << c.pattern;
  }
  // Typed days and months may drop or keep their leading zero whatever the pattern says.
  EXPECT_EQ(ParseShortDate("7/3/2026", "dd/MM/yyyy"), kDate);
  EXPECT_EQ(ParseShortDate("07/03/2026", "d/M/yyyy"), kDate);
}

TEST(ShortDate, TextsThatAreNoDateAreRefused) {
  for (const char* text :
       {"", "07/03/26", "07/03/02026", "31/02/2026", "00/03/2026", "07/13/2026", "07-03-2026",
        "07/03/2026 ", " 07/03/2026", "7/3", "a7/03/2026", "007/03/2026"})
    EXPECT_FALSE(ParseShortDate(text, "dd/MM/yyyy")) << text;
  EXPECT_EQ(ParseShortDate("29/02/2028", "dd/MM/yyyy"),
            (year_month_day{year(2028), month(2), day(29)}));
  EXPECT_FALSE(ParseShortDate("29/02/2026", "dd/MM/yyyy"));
}

TEST(ShortDate, LocaleFormatsBecomeFourDigitYearPatterns) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"%d/%m/%Y", "dd/MM/yyyy"},  // pt_BR
      {"%m/%d/%Y", "MM/dd/yyyy"},  // en_US
      {"%m/%d/%y", "MM/dd/yyyy"},  // C: no two-digit years
      {"%d.%m.%Y", "dd.MM.yyyy"}, {"%e/%m/%Y", "d/MM/yyyy"}, {"%Y-%m-%d", "yyyy-MM-dd"},
      {"%F", "yyyy-MM-dd"},       {"%D", "MM/dd/yyyy"},      {"%Od/%Om/%EY", "dd/MM/yyyy"},
  };
  for (const auto& [format, pattern] : cases)
    EXPECT_EQ(ShortDatePatternFromStrftime(format), pattern) << format;
  for (const char* format : {"%b %d %Y", "%A, %d/%m/%Y", "%d de %B", "%"})
    EXPECT_FALSE(ShortDatePatternFromStrftime(format)) << format;
}

// Windows states the pattern itself; pictures with names, eras or quoted text are not used.
TEST(ShortDate, WindowsPicturesWithNamesAreRefused) {
  for (const char* picture : {"dd/MM/yyyy", "M/d/yyyy", "d/M/yy", "yyyy-MM-dd", "dd.MM.yyyy"})
    EXPECT_EQ(ShortDatePatternFromWindows(picture), picture);
  for (const char* picture : {"dd-MMM-yy", "ddd dd/MM/yyyy", "gg yyyy/MM/dd", "dd 'de' MM yyyy"})
    EXPECT_FALSE(ShortDatePatternFromWindows(picture)) << picture;
}

#if defined(_WIN32)
// The pattern is the one in the user's regional settings. Wine takes them from its locale; the
// run under Wine names the pattern that locale must give.
TEST(ShortDate, RegionalPatternIsTheUsersShortDate) {
  const char* expected = std::getenv("VIZOD_EXPECTED_SHORT_DATE");
  if (expected == nullptr) GTEST_SKIP() << "VIZOD_EXPECTED_SHORT_DATE not set";
  EXPECT_EQ(RegionalShortDatePattern(), expected);
  EXPECT_EQ(ParseShortDate(FormatShortDate(kDate)), kDate);
}
#else
// The program writes and the library reads the period with the same regional pattern.
TEST(ShortDate, RegionalPatternFollowsTheLocale) {
  const std::string saved = std::setlocale(LC_TIME, nullptr);
  const std::vector<std::pair<const char*, const char*>> locales = {
      {"C", "MM/dd/yyyy"}, {"pt_BR.UTF-8", "dd/MM/yyyy"}, {"en_US.UTF-8", "MM/dd/yyyy"}};
  for (const auto& [name, pattern] : locales) {
    if (std::setlocale(LC_TIME, name) == nullptr) continue;  // not installed on this machine
    EXPECT_EQ(RegionalShortDatePattern(), pattern) << name;
    EXPECT_EQ(ParseShortDate(FormatShortDate(kDate)), kDate) << name;
  }
  std::setlocale(LC_TIME, saved.c_str());
}
#endif

}  // namespace
}  // namespace vizod
