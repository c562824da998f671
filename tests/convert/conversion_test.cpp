/*
 * Drives ConvertCotepeToRps end to end on COTEPE files built with the E01, E14 and E15 record
 * builders, then reads the RPS output back. The tests check detail amounts, fixed-width fields,
 * the trailer, the outcome counters and the split into size-limited parts. Convert adds an E01
 * record when the text lacks one, converts with a fixed IM and kToday, and returns the lines after
 * the header, so detail lines index from 0 and the trailer comes last. DetailAmounts, Trailer and
 * KeysOf read or build the fixed-width fields the cases compare, and each case works in its own
 * TempFolder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "convert/cotepe_to_rps.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"
#include "formats/rps.h"
#include "tests/convert/cotepe_records.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using test::E01;
using test::E01Fields;
using test::E14;
using test::E14Fields;
using test::E15;
using test::E15Fields;
using test::Lines;

using namespace std::chrono;

// A fixed "today" is passed to every conversion and check, so the results do not depend on the
// clock.
constexpr year_month_day kToday = 2026y / December / 15;

// The lines (without their CR LF) of an RPS file.
std::vector<std::string> SplitLines(const std::string& rps) {
  std::vector<std::string> lines;
  // Every returned line was ended by CR LF; an unterminated tail is reported as a failure and
  // dropped.
  for (std::size_t start = 0; start < rps.size();) {
    const std::size_t end = rps.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(rps.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The detail lines and the trailer of converting `cotepe`, given its E01 record when it has none.
std::vector<std::string> Convert(const std::string& cotepe, bool discountEnabled = true) {
  test::TempFolder folder;
  // The default E01 record supplies the period and printer number that the header and series
  // fields need.
  test::WriteFile(folder.Path("TDM.TXT"),
                  cotepe.starts_with("E01") ? cotepe : E01() + "\r\n" + cotepe);
  ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "12345678", discountEnabled,
                     kToday);
  std::vector<std::string> lines = SplitLines(test::ReadFile(folder.Path("RPS.TXT")));
  // A header starts with "1001": record type 1 and layout version 001. It is checked here and then
  // removed.
  EXPECT_TRUE(!lines.empty() && lines.front().starts_with("1001")) << "no header";
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// Services value and deductions of one detail line, in centavos. The defaulted == lets EXPECT_EQ
// compare them, and operator<< prints them on failure.
struct Amounts {
  std::int64_t services;
  std::int64_t deductions;
  bool operator==(const Amounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Amounts& a) {
  return out << "(" << a.services << ", " << a.deductions << ")";
}

Amounts DetailAmounts(const std::string& line) {
  // Zero-based offsets 32 and 47 are the 1-based columns 33-47 and 48-62. stoll throws if a field
  // does not start with a number.
  return {std::stoll(line.substr(32, 15)), std::stoll(line.substr(47, 15))};
}

// Builds the expected trailer text. For example, Trailer(3, 2900, 0) gives "9", then "0000003",
// then "000000000002900", then fifteen zeros: 38 characters.
std::string Trailer(int count, std::int64_t services, std::int64_t deductions) {
  char text[64];
  std::snprintf(text, sizeof text, "9%07d%015lld%015lld", count, static_cast<long long>(services),
                static_cast<long long>(deductions));
  return text;
}

// A coupon whose discount is a value ("V") in centavos; its other E14 fields keep the builder's
// defaults.
E14Fields ValueDiscountCoupon(const std::string& coo, const std::string& subtotal,
                              const std::string& discount) {
  return {.coo = coo, .subtotal = subtotal, .discount = discount, .discountType = "V"};
}

// cancel "S" marks the item as cancelled on the printer; the default "N" leaves it live.
E15Fields ServiceItem(const std::string& coo, const std::string& netTotal,
                      const std::string& cancel = "N") {
  return {.coo = coo, .netTotal = netTotal, .cancel = cancel};
}

// One discount scenario: the COTEPE records after E01, whether spreading is on, each detail line's
// amounts in order, and the expected trailer.
struct DiscountCase {
  const char* name;
  std::vector<std::string> records;
  bool discountEnabled;
  std::vector<Amounts> amounts;  // of each detail line, in order
  std::string trailer;
};

TEST(ConversionTest, DiscountSpreadingWorkedExamples) {
  // Worked example for the first case: each item's share is 1000 × 100 / 3000 = 33.33, truncated
  // to 33, giving 967. The last item takes the rest, 100 - 33 - 33 = 34, giving 966, for a total
  // of 2900. For the percentage case with 3,33 %, 1001 × 333 / 10000 = 33.33 becomes 33, giving
  // 968. In the ICMS case, the service item's share is 1000 × 300 / 3000 = 100, giving 900.
  const DiscountCase cases[] = {
      {"value 1,00 on 30,00 over three items: the last takes the leftover centavo",
       {E14(ValueDiscountCoupon("1", "3000", "100")), E15(ServiceItem("1", "1000")),
        E15(ServiceItem("1", "1000")), E15(ServiceItem("1", "1000"))},
       true,
       {{967, 0}, {967, 0}, {966, 0}},
       Trailer(3, 2900, 0)},
      {"value 1,00 on 30,00 over four items of 7,50: 24.99999999999997 truncates to 24",
       {E14(ValueDiscountCoupon("1", "3000", "100")), E15(ServiceItem("1", "750")),
        E15(ServiceItem("1", "750")), E15(ServiceItem("1", "750")), E15(ServiceItem("1", "750"))},
       true,
       {{726, 0}, {726, 0}, {726, 0}, {726, 0}},
       Trailer(4, 2904, 0)},
      {"percentage 10,00 % on 30,00",
       {E14({.subtotal = "3000", .discount = "1000", .discountType = "P"}),
        E15(ServiceItem("1", "1000")), E15(ServiceItem("1", "1000")),
        E15(ServiceItem("1", "1000"))},
       true,
       {{900, 0}, {900, 0}, {900, 0}},
       Trailer(3, 2700, 0)},
      {"percentage 3,33 % of 10,01 is 33 centavos: the single item takes 33",
       {E14({.subtotal = "1001", .discount = "333", .discountType = "P"}),
        E15(ServiceItem("1", "1001"))},
       true,
       {{968, 0}},
       Trailer(1, 968, 0)},
      {"value 3,00 on 30,00 with an ICMS item: the rest of 200 stays unspread",
       {E14(ValueDiscountCoupon("1", "3000", "300")),
        E15({.netTotal = "2000", .totaliser = "01T1800"}), E15(ServiceItem("1", "1000"))},
       true,
       {{900, 0}},
       Trailer(1, 900, 0)},
      {"a cancelled item is not written, but its share still counts: the last item sees a rest "
       "of one centavo",
       {E14(ValueDiscountCoupon("1", "2000", "67")), E15(ServiceItem("1", "1000", "S")),
        E15(ServiceItem("1", "1000"))},
       true,
       {{966, 0}},
       Trailer(1, 966, 0)},
      {"discount setting off: net totals as they stand",
       {E14(ValueDiscountCoupon("1", "3000", "100")), E15(ServiceItem("1", "1000")),
        E15({.itemDiscount = "50", .netTotal = "1000"}), E15(ServiceItem("1", "1000"))},
       false,
       {{1000, 0}, {1000, 0}, {1000, 0}},
       Trailer(3, 3000, 0)},
      {"cancelled coupon: no line",
       {E14({.subtotal = "3000", .discount = "100", .cancel = "S"}), E15(ServiceItem("1", "1000")),
        E15(ServiceItem("1", "1000"))},
       true,
       {},
       Trailer(0, 0, 0)},
      {"a new COO starts the running discount again",
       {E14(ValueDiscountCoupon("1", "2000", "67")), E14(ValueDiscountCoupon("2", "2000", "67")),
        E15(ServiceItem("1", "1000")), E15(ServiceItem("1", "1000")), E15(ServiceItem("2", "1000")),
        E15(ServiceItem("2", "1000"))},
       true,
       {{967, 0}, {966, 0}, {967, 0}, {966, 0}},
       Trailer(4, 3866, 0)},
      {"the leftover centavo never drives a services value below zero",
       {E14(ValueDiscountCoupon("1", "1000", "1")), E15(ServiceItem("1", "0")),
        E15(ServiceItem("1", "1000"))},
       true,
       {{0, 0}, {999, 0}},
       Trailer(2, 999, 0)},
  };
  for (const DiscountCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = Convert(Lines(c.records), c.discountEnabled);
    // Convert already dropped the header, so the count is the detail lines plus one trailer.
    ASSERT_EQ(lines.size(), c.amounts.size() + 1);
    for (std::size_t i = 0; i < c.amounts.size(); ++i) {
      EXPECT_EQ(DetailAmounts(lines[i]), c.amounts[i]) << "detail line " << i + 1;
    }
    EXPECT_EQ(lines.back(), c.trailer);
  }
}

// Each detail field that São Paulo would refuse as the COTEPE record has it.
TEST(ConversionTest, FieldsWrittenSoThatTheBatchIsAccepted) {
  // position is the 1-based column at which each expected string must appear, checked on every
  // detail line of the case.
  struct Case {
    const char* name;
    E14Fields coupon;
    std::vector<E15Fields> items;
    std::size_t position;  // 1-based, in every detail line
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"series: the printer's number in the shop, then the item number; number: the issue "
       "date and the CCF",
       {.ccf = "123", .issueDate = "20261115"},
       {{.ccf = "123", .item = "1", .netTotal = "100"},
        {.ccf = "123", .item = "2", .netTotal = "100"},
        {.ccf = "123", .item = " 12", .netTotal = "100"}},
       7,
       {"01001261115000123", "01002261115000123", "01012261115000123"}},
      {"no deduction, whatever the item discount field holds",
       ValueDiscountCoupon("1", "1000", "100"),
       {{.itemDiscount = "ABCDEFGH", .netTotal = "1000"}},
       33,
       {"000000000000900000000000000000"}},
      {"a buyer number whose check digits fail is written as not informed",
       {.buyer = "11144477736"},
       {{.netTotal = "100"}},
       73,
       {"300000000000000"}},
      {"a blank description becomes the service's name by its code",
       {},
       {{.product = "12345678", .description = "", .netTotal = "100"},
        {.product = "123", .description = " \t ", .netTotal = "100"},
        {.product = "123", .description = "  LIMPEZA", .netTotal = "100"}},
       88,
       {"Servi\xE7o 45678", "Servi\xE7o 00123", "  LIMPEZA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> records = {E14(c.coupon)};
    for (const E15Fields& item : c.items) records.push_back(E15(item));
    const std::vector<std::string> lines = Convert(Lines(records));
    ASSERT_EQ(lines.size(), c.items.size() + 1);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      EXPECT_EQ(lines[i].substr(c.position - 1, c.expected[i].size()), c.expected[i]) << i;
    }
    // Columns 24-38 of the trailer hold the deductions total, which every case leaves at zero.
    EXPECT_EQ(lines.back().substr(23), "000000000000000");
  }
}

// The writer makes each RPS line field by field; read back through the line's table, every field
// holds what the coupon gave it.
TEST(ConversionTest, TheRpsLinesReadBackThroughTheirTables) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("TDM.TXT"),
                  Lines({E01({.sequenceNumber = "7"}),
                         E14({.ccf = "42", .issueDate = "20261115", .buyer = "11222333000181"}),
                         E15({.ccf = "42",
                              .item = "3",
                              .product = "1702",
                              .description = "CONSERTO",
                              .netTotal = "1250",
                              .totaliser = "01S0500"})}));
  // The IM "4.789.123-5" keeps only its digits, so the header holds 47891235.
  ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "4.789.123-5", true, kToday);
  const std::vector<std::string> lines = SplitLines(test::ReadFile(folder.Path("RPS.TXT")));
  ASSERT_EQ(lines.size(), 3u);
  using H = rps::Header;
  EXPECT_EQ(lines[0].size(), Layout<H>::kLength);
  EXPECT_EQ(Get(lines[0], H::kType), "1");
  EXPECT_EQ(Get(lines[0], H::kVersion), "001");
  EXPECT_EQ(Get(lines[0], H::kIm), "47891235");
  EXPECT_EQ(Get(lines[0], H::kStartDate), "20261101");
  EXPECT_EQ(Get(lines[0], H::kEndDate), "20261130");
  using C = rps::Coupon;
  const std::string& line = lines[1];
  EXPECT_EQ(Get(line, C::kType), "3");
  EXPECT_EQ(Get(line, C::kKind), "RPS-C");
  // Series "07003" comes from the E01 sequence number 7 and item 3. The service code "01702" is
  // the product 1702 zero-padded, and the rate "0500" is the tail of totaliser "01S0500". The
  // buyer has 14 digits, so its indicator is 2.
  EXPECT_EQ(Get(line, C::kSeries), "07003");
  EXPECT_EQ(Get(line, C::kNumber), "261115000042");
  EXPECT_EQ(Get(line, C::kIssueDate), "20261115");
  EXPECT_EQ(Get(line, C::kSituation), "T");
  EXPECT_EQ(Get(line, C::kServicesValue), "000000000001250");
  EXPECT_EQ(Get(line, C::kDeductions), "000000000000000");
  EXPECT_EQ(Get(line, C::kServiceCode), "01702");
  EXPECT_EQ(Get(line, C::kRate), "0500");
  EXPECT_EQ(Get(line, C::kIssRetained), "2");
  EXPECT_EQ(Get(line, C::kBuyerIndicator), "2");
  EXPECT_EQ(Get(line, C::kBuyerNumber), "11222333000181");
  EXPECT_EQ(Get(line, C::kDescription), "CONSERTO");
  using T = rps::Trailer;
  EXPECT_EQ(lines[2].size(), Layout<T>::kLength);
  EXPECT_EQ(Get(lines[2], T::kType), "9");
  EXPECT_EQ(Get(lines[2], T::kDetailCount), "0000001");
  EXPECT_EQ(Get(lines[2], T::kServicesTotal), "000000000001250");
  EXPECT_EQ(Get(lines[2], T::kDeductionsTotal), "000000000000000");
}

TEST(ConversionTest, OutcomeSaysWhatWasWrittenAndWhatTheCheckFound) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    std::int64_t detailLines, coupons, servicesTotal;
    std::string periodStart, periodEnd;
    std::vector<int> errorCodes;
  };
  // Case 1: the cancelled coupon 2 still counts among the coupons but gives no line. The ICMS item
  // of 700 gives no line either, so the services total is the single item of 1000. Case 3 has no
  // E01 and no service item, and the check reports findings 101 and 202.
  const Case cases[] = {
      {"a month the prefeitura accepts",
       {E01({}), E14({.coo = "1"}), E14({.ccf = "2", .coo = "2", .cancel = "S"}),
        E15(ServiceItem("1", "1000")), E15({.netTotal = "700", .totaliser = "01T1800"}),
        E15({.coo = "2", .ccf = "2", .netTotal = "500"})},
       1,
       2,
       1000,
       "20261101",
       "20261130",
       {}},
      {"two E01 records: the first gives the period, and the file has one header",
       {E01({}), E01({.initialDate = "20261201", .finalDate = "20261231"}), E14({}),
        E15(ServiceItem("1", "1000"))},
       1,
       1,
       1000,
       "20261101",
       "20261130",
       {}},
      {"no E01 record and no service: no period, no header, no line",
       {E14({}), E15({.netTotal = "700", .totaliser = "01T1800"})},
       0,
       1,
       0,
       "",
       "",
       {101, 202}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    test::WriteFile(folder.Path("TDM.TXT"), Lines(c.records));
    const ConversionOutcome outcome = ConvertCotepeToRps(
        folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "12345678", true, kToday);
    EXPECT_EQ(outcome.detailLines, c.detailLines);
    EXPECT_EQ(outcome.coupons, c.coupons);
    EXPECT_EQ(outcome.servicesTotal, c.servicesTotal);
    EXPECT_EQ(outcome.periodStart, c.periodStart);
    EXPECT_EQ(outcome.periodEnd, c.periodEnd);
    std::vector<int> codes;
    for (const RpsFinding& f : outcome.check.findings) codes.push_back(f.code);
    EXPECT_EQ(codes, c.errorCodes);
    EXPECT_EQ(outcome.check.errors, static_cast<std::int64_t>(c.errorCodes.size()));
    // The file is written even when the check finds errors; the findings travel in the outcome and
    // do not stop the write.
    EXPECT_TRUE(test::FileExists(folder.Path("RPS.TXT")));  // written whatever the check says
  }
}

TEST(ConversionTest, CouponsAreFoundByCooAndCcfTogether) {
  // A wrapped counter repeats a COO: each item still takes its own coupon's date, buyer and share.
  const std::vector<std::string> lines =
      Convert(Lines({E14({.ccf = "1",
                          .coo = "7",
                          .issueDate = "20261101",
                          .subtotal = "3000",
                          .discount = "100",
                          .buyer = "11144477735"}),
                     E14({.ccf = "2", .coo = "7", .issueDate = "20261102", .subtotal = "3000"}),
                     E15({.coo = "7", .ccf = "2", .netTotal = "1000"}),
                     E15({.coo = "7", .ccf = "1", .netTotal = "1000"})}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(23, 8), "20261102");
  EXPECT_EQ(DetailAmounts(lines[0]), (Amounts{1000, 0}));
  EXPECT_EQ(lines[0].substr(72, 15), "300000000000000");
  EXPECT_EQ(lines[1].substr(23, 8), "20261101");
  // The CCF 1 item takes coupon 1's share, 1000 × 100 / 3000 = 33 → 967, and the CPF buyer with
  // indicator 1.
  EXPECT_EQ(DetailAmounts(lines[1]), (Amounts{967, 0}));
  EXPECT_EQ(lines[1].substr(72, 15), "100011144477735");
}

TEST(ConversionTest, TwoCouponsWithTheSameCooAndCcfStopTheConversion) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("TDM.TXT"),
                  Lines({E01(), E14({.coo = "7"}), E14({.coo = "7", .issueDate = "20261102"}),
                         E15({.coo = "7", .netTotal = "100"})}));
  // A repeated COO and CCF pair makes the item's coupon ambiguous, so the whole conversion throws
  // and no RPS file is created.
  EXPECT_THROW(
      ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "12345678", true, kToday),
      UserError);
  EXPECT_FALSE(test::FileExists(folder.Path("RPS.TXT")));
}

TEST(ConversionTest, KeepsEveryCouponBeyondAThousand) {
  std::vector<std::string> records;
  const int kCoupons = 5000;  // past the coupon table's first block of 4096 rows
  for (int i = 1; i <= kCoupons; ++i) {
    // The date text varies with i, so each line can be traced back to its coupon; even coupons are
    // cancelled.
    records.push_back(E14({.coo = std::to_string(i),
                           .issueDate = "2026" + std::to_string(1000 + i % 1000),
                           .subtotal = "100",
                           .cancel = i % 2 == 0 ? "S" : "N"}));
  }
  for (int i = 1; i <= kCoupons; ++i) records.push_back(E15(ServiceItem(std::to_string(i), "100")));
  // Every other coupon is cancelled: the lines are those of the odd ones.
  const std::vector<std::string> lines = Convert(Lines(records));
  // Only the 2500 odd coupons give a line; the extra one is the trailer.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kCoupons / 2) + 1);
  for (int i : {1, 1001, 4095, 4097, 4999}) {
    SCOPED_TRACE(i);
    // Coupon i, when odd, is detail line i / 2: 1 → 0, 4097 → 2048. Character 31 is column 32, the
    // situation field.
    const std::string& line = lines[static_cast<std::size_t>(i / 2)];
    EXPECT_EQ(line.substr(23, 8), "2026" + std::to_string(1000 + i % 1000));
    EXPECT_EQ(line[31], 'T');
  }
  // 2500 lines of 100 centavos each: a total of 250000.
  EXPECT_EQ(lines.back(), Trailer(kCoupons / 2, kCoupons / 2 * 100, 0));
}

TEST(ConversionTest, ItemFieldsAndServiceSelection) {
  struct Case {
    std::string totaliser;
    std::string product;
    // The product code and rate read at columns 63-71. Totaliser "01S05" pads the rate to "0005",
    // and "  ABC  " is trimmed and padded to "00ABC".
    std::string expectedCodeAndRate;  // empty: the item gives no line
  };
  const Case cases[] = {
      {"01S0500", "123", "001230500"},
      {"02S1234", "12345678", "456781234"},
      {"01S05", "  ABC  ", "00ABC0005"},
      {"IS1", "123", "001230000"},
      {"FS1", "123", "001230000"},
      {"NS1", "123", "001230000"},
      {"01T1800", "123", ""},
      {"I1", "123", ""},
      {"F1", "123", ""},
      {"N1", "123", ""},
      {"Can-S", "123", ""},
      {"DS", "123", ""},
      {"AS", "123", ""},
      {"is1", "123", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.totaliser);
    const std::vector<std::string> lines = Convert(
        Lines({E14({}), E15({.product = c.product, .netTotal = "100", .totaliser = c.totaliser})}));
    if (c.expectedCodeAndRate.empty()) {
      EXPECT_EQ(lines.size(), 1u);
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(62, 9), c.expectedCodeAndRate);
  }
}

TEST(ConversionTest, ItemLineCutInsideItsTotaliserGivesRateZero) {
  // The line ends after "IS": the rate characters do not exist at all.
  const std::string item = E15({.product = "123", .netTotal = "100", .totaliser = "IS1"});
  // Cutting at 225 ends the record right after "IS". The item still becomes a service line, and
  // the missing rate is written as 0000.
  const std::vector<std::string> lines = Convert(Lines({E14({}), item.substr(0, 225)}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(62, 9), "001230000");
}

TEST(ConversionTest, HeaderHoldsTheImDigitsOrNothingIsWritten) {
  struct Case {
    std::string im;
    std::string expected;  // empty: refused
  };
  // Only digits count, and leading zeros beyond eight digits are dropped: "04.789.123-5" gives
  // 047891235, then 47891235. Anything left as more than eight significant digits, zero,
  // non-digits or empty is refused.
  const Case cases[] = {{"1234", "00001234"},
                        {" 12 ", "00000012"},
                        {"4.789.123-5", "47891235"},
                        {"04.789.123-5", "47891235"},
                        {"0012345678", "12345678"},
                        {"12345678", "12345678"},
                        {"123456789", ""},
                        {"12.345.678-90", ""},
                        {"0", ""},
                        {"000.000-00", ""},
                        {"12a4", ""},
                        {"", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.im);
    test::TempFolder folder;
    test::WriteFile(folder.Path("TDM.TXT"), Lines({E01({})}));
    if (c.expected.empty()) {
      EXPECT_THROW(
          ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), c.im, true, kToday),
          UserError);
      EXPECT_FALSE(test::FileExists(folder.Path("RPS.TXT")));
      continue;
    }
    ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), c.im, true, kToday);
    // The first 28 characters are "1001", the IM padded to eight digits, and the default E01
    // period.
    EXPECT_EQ(test::ReadFile(folder.Path("RPS.TXT")).substr(0, 28),
              "1001" + c.expected + "2026110120261130");
  }
}

// The RPS keys (series and number, positions 7 to 23) of an RPS file's detail lines.
std::set<std::string> KeysOf(const std::vector<std::string>& lines) {
  std::set<std::string> keys;
  for (const std::string& line : lines) {
    // Only coupon detail lines carry a key; the header and trailer are skipped.
    if (line.starts_with("3RPS-C")) keys.insert(line.substr(6, 17));
  }
  return keys;
}

struct MonthCoupon {
  std::string day;  // of November
  std::string ccf;
};

// A month of one printer: each coupon with two service items.
std::string PrinterMonth(const std::string& sequenceNumber, const std::string& serial,
                         const std::string& year, const std::vector<MonthCoupon>& coupons) {
  std::vector<std::string> records = {E01({.serial = serial,
                                           .sequenceNumber = sequenceNumber,
                                           .initialDate = year + "1101",
                                           .finalDate = year + "1130"})};
  std::vector<std::string> items;
  for (const MonthCoupon& c : coupons) {
    records.push_back(
        E14({.serial = serial, .ccf = c.ccf, .coo = c.ccf, .issueDate = year + "11" + c.day}));
    items.push_back(E15({.serial = serial, .coo = c.ccf, .ccf = c.ccf, .netTotal = "1000"}));
    items.push_back(
        E15({.serial = serial, .coo = c.ccf, .ccf = c.ccf, .item = "2", .netTotal = "500"}));
  }
  records.insert(records.end(), items.begin(), items.end());
  return Lines(records);
}

// Two printers of one shop, same month, same CCFs; the first a year apart, its CCF having wrapped
// back to the same numbers; and a period that overlaps the first month.
const std::vector<MonthCoupon> kFirstCcfs = {{"03", "1"}, {"15", "2"}, {"28", "3"}};
// kFirstMonth and kAcrossTheWrap share printer number and CCFs, so their keys can differ only
// through the year in the issue date. kSecondPrinter differs through printer number 02.
const std::string kFirstMonth = PrinterMonth("1", "KV01", "2026", kFirstCcfs);
const std::string kSecondPrinter = PrinterMonth("2", "KV02", "2026", kFirstCcfs);
const std::string kAcrossTheWrap = PrinterMonth("1", "KV01", "2025", kFirstCcfs);
// The 15th with CCF 2 and the 28th with CCF 3 are the same coupons as in kFirstMonth.
const std::string kOverlapping =
    PrinterMonth("1", "KV01", "2026", {{"15", "2"}, {"28", "3"}, {"29", "4"}});

TEST(ConversionTest, KeysStayUniqueOverTheShopsLife) {
  const std::vector<std::string> first = Convert(kFirstMonth);
  const std::vector<std::string> second = Convert(kSecondPrinter);
  const std::vector<std::string> wrapped = Convert(kAcrossTheWrap);
  const std::vector<std::string> overlapping = Convert(kOverlapping);

  // Three coupons with two items each give six keys. first[2] is the first item of the coupon of
  // the 15th: printer 01, item 001, date 261115, CCF 000002.
  EXPECT_EQ(KeysOf(first).size(), 6u);
  EXPECT_TRUE(KeysOf(first).contains("01001261115000002"));
  for (const auto* other : {&second, &wrapped}) {
    std::set<std::string> shared;
    const std::set<std::string> keys = KeysOf(*other);
    std::ranges::set_intersection(KeysOf(first), keys, std::inserter(shared, shared.end()));
    EXPECT_TRUE(shared.empty()) << *shared.begin();
  }
  // The coupon of the 15th with CCF 2 is in both: the same key, the same line.
  EXPECT_EQ(first[2], "3RPS-C01001261115000002" + first[2].substr(23));
  EXPECT_NE(std::ranges::find(overlapping, first[2]), overlapping.end());
}

// The check across files, as the shop would send them one after another: no key of one batch
// comes back with other data in another; the overlapping period repeats its shared lines as they
// were, which the prefeitura takes as the same RPS again.
TEST(ConversionTest, TheCheckAcrossTheShopsBatchesFindsNoKeyWithOtherData) {
  test::TempFolder folder;
  // across keeps the keys seen across CheckRpsFile calls, so each file is checked against the
  // files before it.
  RpsCrossCheck across;
  std::vector<int> codes;
  const auto convertAndCheck = [&](const std::string& name, const std::string& cotepe) {
    test::WriteFile(folder.Path("TDM.TXT"), cotepe);
    ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path(name), "12345678", true, kToday);
    CheckRpsFile(
        folder.Path(name), RpsCheckOptions(kToday, RpsFunctionOfFileName(name)),
        [&](const RpsFinding& f) { codes.push_back(f.code); }, across);
  };
  convertAndCheck("FIRST.TXT", kFirstMonth);
  convertAndCheck("SECOND.TXT", kSecondPrinter);
  convertAndCheck("WRAPPED.TXT", kAcrossTheWrap);
  EXPECT_TRUE(codes.empty()) << codes.front();
  convertAndCheck("OVERLAPPING.TXT", kOverlapping);
  // Two shared coupons of two items each: four findings, one for each key repeated with the same
  // line.
  EXPECT_EQ(codes, std::vector<int>(4, 224));  // two coupons of two items each, sent again
}

TEST(ConversionTest, ALargeBatchIsSplitIntoFilesThePrefeituraTakes) {
  std::vector<std::string> records = {E01()};
  std::vector<std::string> items;
  // 40 coupons of three items of 1000, each with 100 off a subtotal of 3000: 967, 967 and 966,
  // which is 2900 per coupon.
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    records.push_back(E14({.ccf = n, .coo = n, .subtotal = "3000", .discount = "100"}));
    for (const char* item : {"1", "2", "3"}) {
      items.push_back(E15({.coo = n, .ccf = n, .item = item, .netTotal = "1000"}));
    }
  }
  records.insert(records.end(), items.begin(), items.end());
  test::TempFolder folder;
  test::WriteFile(folder.Path("TDM.TXT"), Lines(records));
  // With no size limit given, one file is written under the given name.
  const ConversionOutcome whole =
      ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("WHOLE.TXT"), "12345678",
                         ConversionOptions{true, kToday});
  ASSERT_EQ(whole.files.size(), 1u);
  EXPECT_EQ(whole.files[0].path, folder.Path("WHOLE.TXT"));

  constexpr std::uint64_t kLimit = 4000;
  const ConversionOutcome split =
      ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS_X.TXT"), "12345678",
                         ConversionOptions{true, kToday, kLimit});
  // Under a limit of 4000 bytes, the batch goes into numbered _parteN files and the plain name is
  // not written.
  ASSERT_GT(split.files.size(), 2u);
  EXPECT_FALSE(test::FileExists(folder.Path("RPS_X.TXT")));
  std::vector<std::string> details;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < split.files.size(); ++i) {
    SCOPED_TRACE(i);
    const RpsFileWritten& file = split.files[i];
    EXPECT_EQ(file.path, folder.Path("RPS_X_parte" + std::to_string(i + 1) + ".TXT"));
    const std::string bytes = test::ReadFile(file.path);
    EXPECT_LE(bytes.size(), kLimit);
    EXPECT_EQ(bytes.size(), file.bytes);
    const std::vector<std::string> lines = SplitLines(bytes);
    EXPECT_EQ(lines.front(),
              "100112345678"
              "2026110120261130");
    // Each part has its own header and trailer; its count excludes both, and its total matches
    // that part's detail lines.
    EXPECT_EQ(lines.back(), Trailer(static_cast<int>(lines.size() - 2), file.servicesTotal, 0));
    EXPECT_TRUE(CheckRpsFile(file.path, kToday).Clean());
    // A coupon's three lines (items 1, 2, 3) stay in one file.
    EXPECT_EQ((lines.size() - 2) % 3, 0u);
    // Each part opens on item 001 of printer 01, so no coupon was split across two files.
    EXPECT_EQ(lines[1].substr(6, 5), "01001");
    details.insert(details.end(), lines.begin() + 1, lines.end() - 1);
    total += file.servicesTotal;
  }
  std::vector<std::string> wholeLines = SplitLines(test::ReadFile(folder.Path("WHOLE.TXT")));
  // Joined in order, the parts' detail lines are exactly the whole file's.
  EXPECT_EQ(details, std::vector<std::string>(wholeLines.begin() + 1, wholeLines.end() - 1));
  EXPECT_EQ(total, whole.servicesTotal);
  EXPECT_EQ(split.servicesTotal, whole.servicesTotal);
  EXPECT_EQ(split.detailLines, 120);
}

TEST(ConversionTest, ABatchWrittenAgainLeavesNoFileOfTheEarlierSplit) {
  std::vector<std::string> records = {E01()};
  for (int i = 1; i <= 40; ++i) {
    const std::string n = std::to_string(i);
    records.push_back(E14({.ccf = n, .coo = n, .subtotal = "1000"}));
    records.push_back(E15({.coo = n, .ccf = n, .netTotal = "1000"}));
  }
  test::TempFolder folder;
  test::WriteFile(folder.Path("TDM.TXT"), Lines(records));
  test::WriteFile(folder.Path("RPS_Y_parte1.TXT"), "another batch\r\n");
  // Every call writes the same base name with a different size limit, to show which files a
  // rewrite leaves behind.
  const auto convert = [&](std::uint64_t limit) {
    return ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS_X.TXT"), "12345678",
                              ConversionOptions{true, kToday, limit});
  };
  const auto present = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path(""))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };

  convert(kMaxRpsFileBytes);
  const std::size_t parts = convert(1000).files.size();
  ASSERT_GT(parts, 3u);
  EXPECT_FALSE(test::FileExists(folder.Path("RPS_X.TXT")));
  // A looser limit gives fewer parts, and the part numbered one past them, left from the run
  // before, is gone.
  const std::size_t fewer = convert(2500).files.size();
  ASSERT_LT(fewer, parts);
  EXPECT_FALSE(
      test::FileExists(folder.Path(RpsPartPath("RPS_X.TXT", static_cast<int>(fewer) + 1))));
  // Written whole again, no part file remains. RPS_Y_parte1.TXT, with another base name, is
  // untouched.
  convert(kMaxRpsFileBytes);
  EXPECT_EQ(present(), (std::vector<std::string>{"RPS_X.TXT", "RPS_Y_parte1.TXT", "TDM.TXT"}));
}

TEST(ConversionTest, BuyersTheFieldCannotHoldGoOutAsNotInformedAndAreCounted) {
  struct Case {
    const char* name;
    std::string buyer;
    std::string written;  // positions 73 to 87
    std::int64_t invalid, alphanumeric;
  };
  const Case cases[] = {
      {"a valid CPF", "11144477735", "100011144477735", 0, 0},
      {"a valid CNPJ", "11222333000181", "211222333000181", 0, 0},
      {"wrong check digits", "11144477736", "300000000000000", 2, 0},
      {"one repeated digit passes the check digits but is no number", "11111111111",
       "300000000000000", 2, 0},
      {"fourteen repeated digits", "22222222222222", "300000000000000", 2, 0},
      {"an alphanumeric CNPJ", "12ABC34501DE35", "300000000000000", 0, 2},
      {"an alphanumeric CNPJ in lower case", "12abc34501de35", "300000000000000", 0, 2},
      {"an alphanumeric CNPJ with a wrong check digit", "12ABC34501DE36", "300000000000000", 2, 0},
      {"a CPF as it is printed", "111.444.777-35", "100011144477735", 0, 0},
      {"a CPF with a wrong check digit, as it is printed", "111.444.777-36", "300000000000000", 2,
       0},
      {"a word", "CONSUMIDOR", "300000000000000", 2, 0},
      {"no number", "00000000000000", "300000000000000", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    test::WriteFile(
        folder.Path("TDM.TXT"),
        Lines({E01(), E14({.coo = "42", .buyer = c.buyer}), E15({.coo = "42", .netTotal = "100"}),
               E15({.coo = "42", .item = "2", .netTotal = "100"})}));
    const ConversionOutcome outcome = ConvertCotepeToRps(
        folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "12345678", true, kToday);
    const std::vector<std::string> lines = SplitLines(test::ReadFile(folder.Path("RPS.TXT")));
    EXPECT_EQ(lines[1].substr(72, 15), c.written);
    EXPECT_EQ(outcome.rpsWithInvalidBuyer, c.invalid);
    EXPECT_EQ(outcome.rpsWithAlphanumericBuyer, c.alphanumeric);
    const bool dropped = c.invalid + c.alphanumeric > 0;
    // The coupon's COO is listed once, not once per item, and only when a typed buyer was dropped.
    EXPECT_EQ(outcome.firstCoosWithoutBuyer,
              dropped ? std::vector<std::string>{"000042"} : std::vector<std::string>{});
    EXPECT_TRUE(outcome.check.Accepted());
  }
}

TEST(ConversionTest, DescriptionsAreWrittenAsPrintableIsoLatin1) {
  const std::vector<std::string> lines = Convert(Lines(
      {E14({}),
       E15({.description = "CORTE\rBARBA A\x96"
                           "B \x93OK\x94 \x85\x80\x01\x81"
                           "FIM",
            .netTotal = "100"}),
       E15({.item = "2", .product = "77", .description = "\x01\x02\x81", .netTotal = "100"})}));
  ASSERT_EQ(lines.size(), 3u);
  // A CR becomes a space, and the other bytes are replaced as the expected text shows.
  EXPECT_EQ(lines[0].substr(87), "CORTE BARBA A-B \"OK\" ...EUR  FIM");
  // A description with no printable character left falls back to the product-code name, here
  // product 77.
  EXPECT_EQ(lines[1].substr(87), "Servi\xE7o 00077");
}

TEST(ConversionTest, AnItemBeyondThirtyTwoBitsOfCentavosConverts) {
  // R$ 21.999.999,78, and the same amount written with a sign, which the general reading takes.
  const std::vector<std::string> lines =
      Convert(Lines({E14({.subtotal = "2199999978"}), E15({.netTotal = "2199999978"}),
                     E15({.item = "2", .netTotal = "+0002199999978"})}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(DetailAmounts(lines[0]), (Amounts{2199999978, 0}));
  EXPECT_EQ(DetailAmounts(lines[1]), (Amounts{2199999978, 0}));
  // 2 × 2199999978 = 4399999956, carried in the 15-digit total.
  EXPECT_EQ(lines[2], Trailer(2, 4399999956, 0));
}

TEST(ConversionTest, APrinterNumberOutsideOneToNinetyNineStopsTheConversion) {
  // The series field holds the printer number in two digits, so 0, 100 and a non-number are
  // refused before any RPS file exists.
  for (const std::string number : {"0", "100", "ABC"}) {
    SCOPED_TRACE(number);
    test::TempFolder folder;
    test::WriteFile(folder.Path("TDM.TXT"), Lines({E01({.sequenceNumber = number})}));
    EXPECT_THROW(ConvertCotepeToRps(folder.Path("TDM.TXT"), folder.Path("RPS.TXT"), "12345678",
                                    true, kToday),
                 UserError);
    EXPECT_FALSE(test::FileExists(folder.Path("RPS.TXT")));
  }
}

}  // namespace
}  // namespace vizod
