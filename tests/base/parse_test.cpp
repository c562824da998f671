/*
 * Tests the text parsers and date writers. ParseWholeNumber takes only plain decimal digits that
 * fit in 64 bits, and ParseIsoDate takes only YYYY-MM-DD naming a real day. The date text
 * functions write one day in compact, ISO and shown forms.
 */
#include "base/parse.h"

#include <gtest/gtest.h>

#include "base/date_text.h"

namespace vizod {
namespace {

TEST(ParseTest, WholeNumbersAreDigitsOnly) {
  EXPECT_EQ(ParseWholeNumber("0"), 0u);
  EXPECT_EQ(ParseWholeNumber("00115200"), 115200u);
  // UINT64_MAX is the largest number accepted; one more, 18446744073709551616, is refused below
  // instead of wrapping.
  EXPECT_EQ(ParseWholeNumber("18446744073709551615"), UINT64_MAX);
  for (const char* text : {"", " 1", "1 ", "+1", "-1", "1.0", "0x10", "18446744073709551616"})
    EXPECT_FALSE(ParseWholeNumber(text)) << text;
}

TEST(ParseTest, IsoDates) {
  using std::chrono::year_month_day;
  EXPECT_EQ(ParseIsoDate("2026-11-30"),
            year_month_day(std::chrono::year(2026), std::chrono::November, std::chrono::day(30)));
  EXPECT_EQ(ParseIsoDate("2028-02-29"),
            year_month_day(std::chrono::year(2028), std::chrono::February, std::chrono::day(29)));
  // Refused: days that do not exist (29 February 2026, 31 November), months 0 and 13, other
  // separators, fields of the wrong width, a leading blank and a sign.
  for (const char* text : {"2026-02-29", "2026-13-01", "2026-00-10", "2026-11-31", "2026/11/30",
                           "26-11-30", "2026-1-301", "2026-11-3", " 2026-11-30", "2026-+1-30"})
    EXPECT_FALSE(ParseIsoDate(text)) << text;
}

// Each form a day is written in, and the ISO form read back.
TEST(ParseTest, DaysWrittenInEachForm) {
  // Year 987 shows that every form pads the year to four digits and can be parsed back.
  const std::chrono::year_month_day day{std::chrono::year(987), std::chrono::month(3),
                                        std::chrono::day(4)};
  EXPECT_EQ(CompactDateText(day), "09870304");
  EXPECT_EQ(IsoDateText(day), "0987-03-04");
  EXPECT_EQ(ShownDateText(day), "04/03/0987");
  EXPECT_EQ(ParseIsoDate(IsoDateText(day)), day);
}

}  // namespace
}  // namespace vizod
