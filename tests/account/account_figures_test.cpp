#include "account/account_figures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "account/report_csv.h"
#include "account/report_text.h"
#include "base/text.h"
#include "convert/cotepe_to_rps.h"
#include "kvmfd/cotepe_writer.h"
#include "kvmfd/dump_format.h"
#include "kvmfd/scenario.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using namespace std::chrono;
using test::TempFolder;

constexpr year_month_day kRunDay{year{2026}, December, day{3}};

// The COTEPE file of a scenario's period and the batch converted from it, in a scratch folder.
struct Converted {
  TempFolder folder;
  std::string cotepe = folder.Path("TDM.TXT");
  std::string batch = folder.Path("RPS.TXT");
  ConversionOutcome outcome;
};

void Convert(Converted& c, const kvmfd::MfDump& mf, const kvmfd::MfdDump& mfd, uint32_t start,
             uint32_t end) {
  test::WriteFile(c.cotepe, kvmfd::BuildCotepeText(mf, mfd, {start, end}));
  c.outcome = ConvertCotepeToRps(c.cotepe, c.batch, "47891235", true, kRunDay);
}

const std::string kShop =
    "printer | serial=KV0900000000000009 | mfd=MFD09 | brand=KAVRO | model=KV-TH820 | sequence=3\n"
    "user | 1 | cnpj=45997418000153 | im=4.789.123-5 | name=Copiadora Sé\n"
    "current-user | 1\n"
    "counters | coo=500 | ccf=300 | crz=40\n";

// Three days; the printer's Z of the 4th books one centavo less for 01S0500 than its coupons.
const std::string kOneCentavoOff = kShop +
                                   "coupon | 2026-11-03 09:00:00 | buyer=52998224725\n"
                                   "item | 02692 | Cópia A4 | 37 | UN | 0,25 | 01S0500\n"
                                   "item | 7891 | Caneta | 2 | UN | 1,50 | 01T1800\n"
                                   "discount | 7%\n"
                                   "end\n"
                                   "z | 2026-11-03 | 2026-11-03 20:00:00\n"
                                   "coupon | 2026-11-04 10:00:00\n"
                                   "item | 02690 | Impressão | 13 | UN | 0,50 | 01S0500\n"
                                   "item | 02693 | Digitalização | 3 | UN | 1,00 | 02S0200\n"
                                   "discount | 0,37\n"
                                   "end\n"
                                   "z | 2026-11-04 | 2026-11-04 20:00:00 | 01S0500=6,24\n"
                                   "coupon | 2026-11-05 10:00:00\n"
                                   "item | 02684 | Encadernação | 1 | UN | 8,00 | 01S0500\n"
                                   "end\n"
                                   "z | 2026-11-05 | 2026-11-05 20:00:00\n";

TEST(AccountFigures, FindsTheOneDayAndCentavoAZDisagreesBy) {
  const kvmfd::Scenario s = kvmfd::ParseScenario(Utf8ToWindows1252(kOneCentavoOff));
  Converted c;
  Convert(c, s.mf, s.mfd, 20261101, 20261130);
  const Account a = BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);

  ASSERT_EQ(a.days.size(), 3u);
  std::vector<std::string> differing;
  for (const DayAccount& d : a.days) {
    ASSERT_EQ(d.zs.size(), 1u) << d.date;
    if (d.Difference() != 0) {
      differing.push_back(d.date);
      // The 0,37 discount is 0,25 and 0,12 off the two services: 6,25 + 2,88 in the batch, and
      // the Z states 6,24 for the first.
      EXPECT_EQ(d.batchValue, 913);
      EXPECT_EQ(d.ZServices(), 912);
      EXPECT_EQ(d.Difference(), 1);
    }
  }
  EXPECT_EQ(differing, std::vector<std::string>{"20261104"});
  EXPECT_EQ(a.DaysWithDifference(), 1);
  EXPECT_EQ(ReconciliationVerdict(a), "Diferença em 1 dia: R$ 0,01; veja o relatório");
  EXPECT_EQ(a.batchValue, c.outcome.servicesTotal);
  EXPECT_EQ(a.trailerValue, c.outcome.servicesTotal);
  EXPECT_EQ(a.batchValue - a.zServices, 1);
}

// The sample printer's month: its Z reductions and its batch agree to the centavo, and the
// account's totals are the trailer's.
TEST(AccountFigures, TheSampleMonthHasNoDifference) {
  const std::string samples = std::string(VIZOD_SAMPLES) + "/printer/";
  const kvmfd::Dump mf = kvmfd::ReadDumpFile(samples + "SAMPLE.MF");
  const kvmfd::Dump mfd = kvmfd::ReadDumpFile(samples + "SAMPLE.MFD");
  Converted c;
  Convert(c, *mf.mf, *mfd.mfd, 20261101, 20261130);
  const Account a = BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);

  EXPECT_EQ(ReconciliationVerdict(a), "Conferido com as reduções Z: sem diferença");
  EXPECT_EQ(a.days.size(), 23u);  // the shop's working days of November
  for (const DayAccount& d : a.days) EXPECT_EQ(d.zs.size(), 1u) << d.date;
  EXPECT_EQ(a.batchLines, c.outcome.detailLines);
  EXPECT_EQ(a.trailerLines, c.outcome.detailLines);
  EXPECT_EQ(a.batchValue, c.outcome.servicesTotal);
  EXPECT_EQ(a.zServices, c.outcome.servicesTotal);
  // The trailer's total field, byte for byte.
  const std::string rps = test::ReadFile(c.batch);
  const std::string trailer = rps.substr(rps.rfind("\r\n9", rps.size() - 3) + 2);
  EXPECT_EQ(trailer.substr(8, 15), std::string(15 - std::to_string(a.batchValue).size(), '0') +
                                       std::to_string(a.batchValue));
  std::int64_t byCode = 0;
  for (const auto* groups : {&a.codes, &a.exempt})
    for (const CodeRateAccount& g : *groups) byCode += g.value;
  EXPECT_EQ(byCode, a.batchValue);
  EXPECT_EQ(a.periodStart, "20261101");
  EXPECT_EQ(a.periodEnd, "20261130");
}

// What the batch leaves out and why, numbering gaps, buyers that went out as not informed, and
// lines past the time to convert them.
TEST(AccountFigures, TellsWhatWasLeftOutAndWhatToLookInto) {
  const std::string text =
      kShop +
      "coupon | 2026-11-10 09:00:00 | buyer=52998224700\n"  // check digits fail
      "item | 02692 | Cópia | 4 | UN | 0,25 | 01S0500\n"
      "item | 7891 | Caneta | 1 | UN | 1,50 | 01T1800\n"
      "item | 02690 | Impressão | 2 | UN | 0,50 | 01S0500 | cancel\n"
      "end\n"
      "coupon | 2026-11-10 09:10:00\n"  // anonymous
      "item | 02693 | E-mail | 1 | UN | 2,00 | IS1\n"
      "end\n"
      "counters | coo=510 | ccf=305\n"  // COO 502 to 509 and CCF 302 to 304 are missing
      "coupon | 2026-11-25 09:00:00 | buyer=52998224725\n"
      "item | 02692 | Cópia | 8 | UN | 0,25 | 01S0500\n"
      "cancel\n"
      "end\n"
      "coupon | 2026-11-25 10:00:00\n"
      "item | 7891 | Caneta | 1 | UN | 1,50 | 01T1800\n"
      "end\n"
      "z | 2026-11-25 | 2026-11-25 20:00:00\n";
  const kvmfd::Scenario s = kvmfd::ParseScenario(Utf8ToWindows1252(text));
  Converted c;
  Convert(c, s.mf, s.mfd, 20261101, 20261130);
  const Account a = BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);

  ASSERT_EQ(a.leftOut.size(), 4u);
  const auto reason = [&](std::size_t k) {
    return std::vector<std::int64_t>{a.leftOut[k].coupons, a.leftOut[k].items, a.leftOut[k].value};
  };
  EXPECT_EQ(reason(0), (std::vector<std::int64_t>{1, 1, 200}));  // the cancelled coupon
  EXPECT_EQ(reason(1), (std::vector<std::int64_t>{1, 1, 100}));  // the cancelled item
  EXPECT_EQ(reason(2), (std::vector<std::int64_t>{2, 2, 300}));  // goods
  EXPECT_EQ(reason(3), (std::vector<std::int64_t>{1, 1, 150}));  // goods alone
  EXPECT_EQ(a.cooGaps, (std::vector<std::string>{"000502 a 000509"}));
  EXPECT_EQ(a.ccfGaps, (std::vector<std::string>{"000302 a 000304"}));
  ASSERT_EQ(a.invalidBuyers.size(), 1u);
  EXPECT_EQ(a.invalidBuyers[0].number, "00052998224700");
  EXPECT_EQ(a.anonymousCoupons, 1);
  // Run on 3 December: the lines of the 10th are late, those of the 25th are not; the cancelled
  // item is in no line.
  EXPECT_EQ(a.lateLines, 2);
  EXPECT_EQ(a.lateUpTo, "20261122");
  // The 10th had coupons and no Z: its whole value is a difference.
  EXPECT_EQ(a.days.front().date, "20261110");
  EXPECT_TRUE(a.days.front().zs.empty());
  EXPECT_EQ(a.days.front().Difference(), 100 + 200);
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// A decimal-comma amount as centavos.
std::int64_t Centavos(const std::string& text) {
  const std::size_t comma = text.find(',');
  EXPECT_NE(comma, std::string::npos) << text;
  EXPECT_EQ(text.size() - comma, 3u) << text;
  return std::stoll(text.substr(0, comma) + text.substr(comma + 1));
}

// The CSV read back as a spreadsheet reads it: the day rows add up to the total row and to the
// batch, the code rows too.
TEST(AccountCsv, ReadsBackToTheAccountsFigures) {
  const kvmfd::Scenario s = kvmfd::ParseScenario(Utf8ToWindows1252(kOneCentavoOff));
  Converted c;
  Convert(c, s.mf, s.mfd, 20261101, 20261130);
  const Account a = BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);
  const std::string csv = AccountCsv(a);
  ASSERT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines = Split(csv.substr(3), '\n');
  ASSERT_TRUE(lines.back().empty());  // the last line ends too
  lines.pop_back();
  for (auto& line : lines) {
    ASSERT_TRUE(!line.empty() && line.back() == '\r') << line;
    line.pop_back();
  }
  // Days: header, three days, total; an empty line; codes: header, two rows.
  ASSERT_GE(lines.size(), 9u);
  const std::vector<std::string> header = Split(lines[0], ';');
  ASSERT_EQ(header.size(), 9u);
  EXPECT_EQ(header[0], "Data");
  EXPECT_EQ(header[8], "Diferença");
  std::int64_t value = 0, difference = 0;
  for (int k = 1; k <= 3; ++k) {
    const std::vector<std::string> row = Split(lines[k], ';');
    ASSERT_EQ(row.size(), 9u) << lines[k];
    value += Centavos(row[7]);
    difference += Centavos(row[8]);
    if (row[0] == "04/11/2026") {
      EXPECT_EQ(row[4], "9,12");
      EXPECT_EQ(row[8], "0,01");
    }
  }
  const std::vector<std::string> total = Split(lines[4], ';');
  ASSERT_EQ(total[0], "Total");
  EXPECT_EQ(Centavos(total[7]), value);
  EXPECT_EQ(value, c.outcome.servicesTotal);
  EXPECT_EQ(Centavos(total[8]), difference);
  EXPECT_EQ(difference, 1);
  EXPECT_TRUE(lines[5].empty());
  EXPECT_EQ(Split(lines[6], ';')[0], "Código do serviço");
  std::int64_t byCode = 0;
  for (std::size_t k = 7; k < lines.size() && !lines[k].empty(); ++k) {
    const std::vector<std::string> row = Split(lines[k], ';');
    ASSERT_EQ(row.size(), 5u) << lines[k];
    byCode += Centavos(row[3]);
    if (row[0] == "02693") {
      EXPECT_EQ(row[1], "2,00%");
      EXPECT_EQ(row[4], "0,06");  // 2,88 at 2 %: 5,76 centavos, rounded up
    }
  }
  EXPECT_EQ(byCode, value);
}

// ISS on a group's total, half a centavo and above rounded up, with no overflow for the largest
// total a batch can hold.
TEST(CodeRateAccount, IssIsRoundedHalfUpOnTheGroupsTotal) {
  const struct {
    std::int64_t value;
    const char* rate;
    std::int64_t iss;
  } rows[] = {{288, "0200", 6},
              {25, "0200", 1},
              {24, "0200", 0},
              {100000, "0500", 5000},
              {999'999'999'999'999, "9999", 999'899'999'999'999},
              {500, "0000", 0}};
  for (const auto& row : rows) {
    CodeRateAccount group{"02692", row.rate, 1, row.value};
    EXPECT_EQ(group.Iss(), row.iss) << row.value << " " << row.rate;
  }
}

TEST(ReportText, WritesAmountsRatesAndDatesAsInBrazil) {
  EXPECT_EQ(ReaisText(123456789), "1.234.567,89");
  EXPECT_EQ(ReaisText(-1), "-0,01");
  EXPECT_EQ(ReaisText(INT64_MIN).substr(0, 2), "-9");
  EXPECT_EQ(DecimalCommaText(123456), "1234,56");
  EXPECT_EQ(RateText("0500"), "5,00%");
  EXPECT_EQ(RateText("1250"), "12,50%");
  EXPECT_EQ(DayText("20261103"), "03/11/2026");
  EXPECT_EQ(HtmlEscaped("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
}

}  // namespace
}  // namespace vizod
