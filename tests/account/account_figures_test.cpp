#include "account/account_figures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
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

// Three days; the printer's Z of the 4th books R$ 12,34 more for 01S0500 than its coupons.
const std::string kZOff = kShop +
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
                          "z | 2026-11-04 | 2026-11-04 20:00:00 | 01S0500=18,59\n"
                          "coupon | 2026-11-05 10:00:00\n"
                          "item | 02684 | Encadernação | 1 | UN | 8,00 | 01S0500\n"
                          "end\n"
                          "z | 2026-11-05 | 2026-11-05 20:00:00\n";

Account AccountOf(const std::string& scenario, Converted& c) {
  const kvmfd::Scenario s = kvmfd::ParseScenario(Utf8ToWindows1252(scenario));
  Convert(c, s.mf, s.mfd, 20261101, 20261130);
  return BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);
}

TEST(AccountFigures, FindsTheDayAZDisagreesOnWithItsAmountAndSign) {
  Converted c;
  const Account a = AccountOf(kZOff, c);
  ASSERT_EQ(a.printers.size(), 1u);
  ASSERT_EQ(a.printers[0].zs.size(), 3u);
  std::vector<std::string> differing;
  for (const ZAccount& z : a.printers[0].zs) {
    EXPECT_EQ(z.coupons, 1) << z.movementDate;
    if (z.Difference() == 0) continue;
    differing.push_back(z.movementDate);
    // The 0,37 discount is 0,25 and 0,12 off the two services: 6,25 + 2,88 in the batch, and
    // the Z states 18,59 for the first.
    EXPECT_EQ(z.batchValue, 913);
    EXPECT_EQ(z.ServicesValue(), 2147);
    EXPECT_EQ(z.Difference(), -1234);
    EXPECT_NE(z.LikelyCause(a.batchTookDiscounts).find("não fecha consigo mesma"),
              std::string::npos);
  }
  EXPECT_EQ(differing, std::vector<std::string>{"20261104"});
  EXPECT_EQ(a.NetDifference(), -1234);
  EXPECT_EQ(ReconciliationVerdict(a),
            "Diferença em 1 dia, líquida de R$ 12,34 a menos no lote (04/11/2026: R$ 12,34 a "
            "menos no lote); veja o relatório");
  EXPECT_EQ(a.batchValue, c.outcome.servicesTotal);
  EXPECT_EQ(a.trailerValue, c.outcome.servicesTotal);
}

// Two days off in opposite directions: the net is stated, each day with its own sign.
TEST(AccountFigures, TheVerdictNetsTheDaysAndKeepsEachDirection) {
  const std::string text = kShop +
                           "coupon | 2026-11-03 09:00:00\n"
                           "item | 02692 | Cópia | 40 | UN | 0,25 | 01S0500\n"
                           "end\n"
                           "z | 2026-11-03 | 2026-11-03 20:00:00 | 01S0500=20,00\n"
                           "coupon | 2026-11-04 09:00:00\n"
                           "item | 02692 | Cópia | 40 | UN | 0,25 | 01S0500\n"
                           "end\n"
                           "z | 2026-11-04 | 2026-11-04 20:00:00 | 01S0500=0,00\n";
  Converted c;
  const Account a = AccountOf(text, c);
  EXPECT_EQ(a.NetDifference(), 0);
  EXPECT_EQ(a.AbsoluteDifference(), 2000);
  EXPECT_EQ(ReconciliationVerdict(a),
            "Diferença em 2 dias, líquida zero (03/11/2026: R$ 10,00 a menos no lote; "
            "04/11/2026: R$ 10,00 a mais no lote); veja o relatório");
}

// A coupon belongs to the Z reduction that closed it: sales after midnight before the day's Z
// are that day's, and the period's edges are named rather than counted as differences.
TEST(AccountFigures, PairsCouponsWithTheZThatClosedThem) {
  const std::string text =
      kShop +
      // Sold after midnight, closed by the Z of 31 October: outside the period's books.
      "coupon | 2026-11-01 00:05:00\n"
      "item | 02692 | Cópia | 4 | UN | 0,25 | 01S0500\n"
      "end\n"
      "z | 2026-10-31 | 2026-11-01 00:15:00\n"
      "coupon | 2026-11-03 22:00:00\n"
      "item | 02692 | Cópia | 8 | UN | 0,25 | 01S0500\n"
      "end\n"
      "coupon | 2026-11-04 00:20:00\n"
      "item | 02690 | Impressão | 3 | UN | 0,50 | 01S0500\n"
      "end\n"
      "z | 2026-11-03 | 2026-11-04 00:30:00\n"
      "coupon | 2026-11-04 10:00:00\n"
      "item | 02684 | Encadernação | 1 | UN | 8,00 | 01S0500\n"
      "end\n"
      "z | 2026-11-04 | 2026-11-04 20:00:00\n"
      "coupon | 2026-11-30 23:50:00\n"
      "item | 02684 | Encadernação | 1 | UN | 5,00 | 01S0500\n"
      "end\n"
      // Sold on 1 December, closed by the Z of 30 November: outside the file.
      "coupon | 2026-12-01 00:10:00\n"
      "item | 02684 | Encadernação | 1 | UN | 7,00 | 01S0500\n"
      "end\n"
      "z | 2026-11-30 | 2026-12-01 00:20:00\n";
  Converted c;
  const Account a = AccountOf(text, c);
  ASSERT_EQ(a.printers.size(), 1u);
  const std::vector<ZAccount>& zs = a.printers[0].zs;
  ASSERT_EQ(zs.size(), 3u);
  EXPECT_EQ(zs[0].coupons, 2);  // the 3rd's Z closed the coupon of 00:20 on the 4th
  EXPECT_EQ(zs[0].batchValue, 350);
  EXPECT_EQ(zs[0].Difference(), 0);
  EXPECT_EQ(zs[1].Difference(), 0);
  EXPECT_TRUE(zs[2].Edge());
  EXPECT_EQ(zs[2].RawDifference(), -700);
  EXPECT_EQ(ReconciliationVerdict(a),
            "Conferido com as reduções Z: sem diferença; há itens na borda do período, veja o "
            "relatório");
  ASSERT_EQ(a.edges.size(), 2u);
  EXPECT_NE(a.edges[0].text.find("movimento anterior"), std::string::npos) << a.edges[0].text;
  EXPECT_EQ(a.edges[0].value, 100);
  EXPECT_NE(a.edges[1].text.find("30/11/2026"), std::string::npos) << a.edges[1].text;
  EXPECT_EQ(a.edges[1].value, -700);
  // The COOs of the two Z reductions outside the file explain the gaps in the numbering.
  EXPECT_TRUE(a.cooGaps.empty()) << a.cooGaps.front();
}

// What the batch leaves out and why, tied to the totalisers the printer booked; numbering gaps,
// buyers that went out as not informed, and lines past the time to convert them.
TEST(AccountFigures, TellsWhatWasLeftOutAndTiesItToTheZ) {
  const std::string text =
      kShop +
      "coupon | 2026-11-10 09:00:00 | buyer=52998224700\n"  // check digits fail
      "item | 02692 | Cópia | 4 | UN | 0,25 | 01S0500\n"
      "item | 7891 | Caneta | 1 | UN | 1,50 | 01T1800\n"
      "item | 02690 | Impressão | 2 | UN | 0,50 | 01S0500 | cancel\n"
      "item | 7892 | Lápis | 2 | UN | 0,80 | 01T1800 | cancel\n"
      "item | 02684 | Encadernação | 4 | UN | 2,00 | 01S0500 | cancel=1\n"
      "end\n"
      "coupon | 2026-11-10 09:10:00\n"  // anonymous
      "item | 02693 | E-mail | 1 | UN | 2,00 | IS1\n"
      "surcharge | 1,00\n"
      "end\n"
      // Three services of 0,19 at 10 %: 0,05 off, of which the lines take 0,01 each.
      "coupon | 2026-11-10 09:20:00\n"
      "item | 02692 | Cópia | 1 | UN | 0,19 | 01S0500\n"
      "item | 02692 | Cópia | 1 | UN | 0,19 | 01S0500\n"
      "item | 02692 | Cópia | 1 | UN | 0,19 | 01S0500\n"
      "discount | 10%\n"
      "end\n"
      "z | 2026-11-10 | 2026-11-10 20:00:00\n"
      "counters | coo=520 | ccf=320\n"
      "coupon | 2026-11-25 09:00:00 | buyer=52998224725\n"
      "item | 02692 | Cópia | 8 | UN | 0,25 | 01S0500\n"
      "cancel\n"
      "end\n"
      "coupon | 2026-11-25 10:00:00\n"
      "item | 7891 | Caneta | 1 | UN | 1,50 | 01T1800\n"
      "end\n"
      "z | 2026-11-25 | 2026-11-25 20:00:00\n";
  Converted c;
  const Account a = AccountOf(text, c);

  std::map<std::string, std::vector<std::int64_t>> reasons;
  for (const LeftOutReason& r : a.leftOut) reasons[r.reason] = {r.coupons, r.items, r.value};
  const auto reason = [&](const char* start) {
    for (const auto& [name, figures] : reasons)
      if (name.rfind(start, 0) == 0) return figures;
    ADD_FAILURE() << start;
    return std::vector<std::int64_t>{};
  };
  EXPECT_EQ(reason("Cupons cancelados"), (std::vector<std::int64_t>{1, 1, 200}));
  EXPECT_EQ(reason("Itens de serviço cancelados"), (std::vector<std::int64_t>{1, 1, 100}));
  EXPECT_EQ(reason("Partes canceladas"), (std::vector<std::int64_t>{1, 1, 200}));
  EXPECT_EQ(reason("Acréscimos"), (std::vector<std::int64_t>{1, 0, 100}));
  EXPECT_EQ(reason("Centavos de desconto"), (std::vector<std::int64_t>{1, 0, 2}));
  EXPECT_EQ(reason("Mercadorias vendidas"), (std::vector<std::int64_t>{2, 2, 300}));
  EXPECT_EQ(reason("Mercadorias canceladas"), (std::vector<std::int64_t>{1, 1, 160}));

  // Every group of the printer's books ties to its coupons.
  std::int64_t canS = 0, canT = 0, as = 0, goods = 0, services = 0;
  for (const ZAccount& z : a.printers[0].zs) {
    canS += z.Totaliser("Can-S");
    canT += z.Totaliser("Can-T");
    as += z.Totaliser("AS");
    goods += z.GoodsValue();
    services += z.ServicesValue();
    EXPECT_EQ(z.grossSales, z.TotalisersSum());
  }
  EXPECT_EQ(canS, a.booked.cancelledServices);
  EXPECT_EQ(canS, 200 + 100 + 200);
  EXPECT_EQ(canT, a.booked.cancelledGoods);
  EXPECT_EQ(as, a.booked.serviceSurcharges);
  EXPECT_EQ(goods, a.booked.goods);
  EXPECT_EQ(services, a.booked.services);
  // The two unspread centavos are the one difference, and its cause is named.
  const ZAccount& tenth = a.printers[0].zs[0];
  EXPECT_EQ(tenth.Difference(), 2);
  EXPECT_NE(tenth.LikelyCause(a.batchTookDiscounts).find("não reparte"), std::string::npos);

  EXPECT_EQ(a.cooGaps, (std::vector<std::string>{"000504 a 000519"}));
  EXPECT_EQ(a.ccfGaps, (std::vector<std::string>{"000303 a 000319"}));
  ASSERT_EQ(a.invalidBuyers.size(), 1u);
  EXPECT_EQ(a.invalidBuyers[0].number, "00052998224700");
  EXPECT_EQ(a.anonymousCoupons, 2);
  // Run on 3 December: the lines of the 10th are late, those of the 25th are not; the cancelled
  // item is in no line.
  EXPECT_EQ(a.lateLines, 6);
  EXPECT_EQ(a.lateUpTo, "20261122");
}

// The sample printer's month: its Z reductions and its batch agree to the centavo, every group
// of its books ties to its coupons, and the account's totals are the trailer's.
TEST(AccountFigures, TheSampleMonthTiesToTheCentavo) {
  const std::string samples = std::string(VIZOD_SAMPLES) + "/printer/";
  const kvmfd::Dump mf = kvmfd::ReadDumpFile(samples + "SAMPLE.MF");
  const kvmfd::Dump mfd = kvmfd::ReadDumpFile(samples + "SAMPLE.MFD");
  Converted c;
  Convert(c, *mf.mf, *mfd.mfd, 20261101, 20261130);
  const Account a = BuildAccount(c.cotepe, {c.batch}, "47891235", kRunDay);

  EXPECT_EQ(ReconciliationVerdict(a), "Conferido com as reduções Z: sem diferença");
  ASSERT_EQ(a.printers.size(), 1u);
  EXPECT_EQ(a.printers[0].zs.size(), 23u);  // the shop's working days of November
  EXPECT_EQ(a.batchLines, c.outcome.detailLines);
  EXPECT_EQ(a.trailerLines, c.outcome.detailLines);
  EXPECT_EQ(a.batchValue, c.outcome.servicesTotal);
  EXPECT_EQ(a.zServices, c.outcome.servicesTotal);
  EXPECT_EQ(a.totalisers.at("Can-S"), a.booked.cancelledServices);
  EXPECT_EQ(a.totalisers.at("Can-T"), a.booked.cancelledGoods);
  EXPECT_EQ(a.totalisers.at("AS"), a.booked.serviceSurcharges);
  EXPECT_EQ(a.totalisers.at("AS"), 3302);
  EXPECT_EQ(a.totalisers.at("AT"), a.booked.goodsSurcharges);
  EXPECT_EQ(a.totalisers.at("DS"), a.booked.serviceDiscounts);
  EXPECT_EQ(a.totalisers.at("DT"), a.booked.goodsDiscounts);
  std::int64_t goods = 0;
  for (const ZAccount& z : a.printers[0].zs) goods += z.GoodsValue();
  EXPECT_EQ(goods, a.booked.goods);
  EXPECT_EQ(goods, 2983699);
  // ISS note by note: each line's tax rounded, then added up.
  EXPECT_EQ(a.IssTotal(), 256420);
  EXPECT_EQ(a.IssTruncatedTotal(), 256089);
  std::int64_t byCode = 0;
  for (const auto* groups : {&a.codes, &a.exempt})
    for (const CodeRateAccount& g : *groups) byCode += g.value;
  EXPECT_EQ(byCode, a.batchValue);
  EXPECT_EQ(a.periodStart, "20261101");
  EXPECT_EQ(a.periodEnd, "20261130");
}

// One account over the printers of one IM, each with its subtotals.
TEST(AccountFigures, TwoPrintersOfOneImMakeOneAccount) {
  const std::string second =
      "printer | serial=KV0900000000000010 | mfd=MFD10 | brand=KAVRO | model=KV-TH820 | "
      "sequence=4\n"
      "user | 1 | cnpj=45997418000153 | im=4.789.123-5 | name=Copiadora Sé\n"
      "current-user | 1\n"
      "coupon | 2026-11-03 11:00:00\n"
      "item | 02692 | Cópia | 20 | UN | 0,25 | 01S0500\n"
      "end\n"
      "z | 2026-11-03 | 2026-11-03 20:00:00\n";
  Converted one, two;
  const kvmfd::Scenario s1 = kvmfd::ParseScenario(Utf8ToWindows1252(kZOff));
  const kvmfd::Scenario s2 = kvmfd::ParseScenario(Utf8ToWindows1252(second));
  Convert(one, s1.mf, s1.mfd, 20261101, 20261130);
  Convert(two, s2.mf, s2.mfd, 20261101, 20261130);
  const Account a = BuildAccount(std::vector<std::string>{one.cotepe, two.cotepe},
                                 {one.batch, two.batch}, "47891235", kRunDay);
  ASSERT_EQ(a.printers.size(), 2u);
  EXPECT_EQ(a.printers[0].batchValue, one.outcome.servicesTotal);
  EXPECT_EQ(a.printers[1].batchValue, 500);
  EXPECT_EQ(a.printers[1].zServices, 500);
  EXPECT_EQ(a.printers[0].Difference(), -1234);
  EXPECT_EQ(a.printers[1].Difference(), 0);
  EXPECT_EQ(a.batchValue, one.outcome.servicesTotal + 500);
  EXPECT_EQ(a.unpairedLines, 0);
  EXPECT_NE(ReconciliationVerdict(a).find("04/11/2026 (KV0900000000000009): R$ 12,34 a menos"),
            std::string::npos)
      << ReconciliationVerdict(a);
  const std::string csv = AccountCsv(a);
  EXPECT_NE(csv.find("Subtotal;KV0900000000000010;"), std::string::npos);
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

// The CSV's tables, split at their empty lines, each row split at its separators.
using CsvTable = std::vector<std::vector<std::string>>;
std::vector<CsvTable> CsvTables(const std::string& csv) {
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  std::vector<std::string> lines = Split(csv.substr(3), '\n');
  EXPECT_TRUE(lines.back().empty());  // the last line ends too
  lines.pop_back();
  std::vector<CsvTable> tables(1);
  for (auto& line : lines) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    line.pop_back();
    if (line.empty()) {
      tables.emplace_back();
    } else {
      tables.back().push_back(Split(line, ';'));
    }
  }
  return tables;
}

std::size_t Column(const CsvTable& table, const std::string& heading) {
  const auto& header = table.front();
  const auto at = std::find(header.begin(), header.end(), heading);
  EXPECT_NE(at, header.end()) << heading;
  return static_cast<std::size_t>(at - header.begin());
}

const std::string kKeptAsText = "\xE2\x81\xA0";

// The CSV read back as a spreadsheet reads it: the day rows add up to the total row and to the
// batch, with a column per totaliser; the code rows add up to their total row; codes and
// counters keep their leading zeros.
TEST(AccountCsv, ReadsBackToTheAccountsFigures) {
  Converted c;
  const Account a = AccountOf(kZOff, c);
  const std::vector<CsvTable> tables = CsvTables(AccountCsv(a));
  ASSERT_EQ(tables.size(), 4u);  // days, codes, totalisers, left out
  const CsvTable& days = tables[0];
  ASSERT_EQ(days.size(), 5u);  // header, three days, total
  const std::size_t value = Column(days, "Valor no lote"), diff = Column(days, "Diferença"),
                    crz = Column(days, "CRZ"), s0500 = Column(days, "01S0500");
  std::int64_t sum = 0, differences = 0;
  for (std::size_t k = 1; k <= 3; ++k) {
    ASSERT_EQ(days[k].size(), days[0].size());
    sum += Centavos(days[k][value]);
    differences += Centavos(days[k][diff]);
    EXPECT_EQ(days[k][crz].substr(0, 3), kKeptAsText);
    if (days[k][0] == "04/11/2026") {
      EXPECT_EQ(days[k][s0500], "18,59");
      EXPECT_EQ(days[k][diff], "-12,34");
      EXPECT_NE(days[k].back().find("consigo mesma"), std::string::npos);
    }
  }
  EXPECT_EQ(days[4][0], "Total");
  EXPECT_EQ(Centavos(days[4][value]), sum);
  EXPECT_EQ(sum, c.outcome.servicesTotal);
  EXPECT_EQ(Centavos(days[4][diff]), differences);
  EXPECT_EQ(differences, -1234);

  const CsvTable& codes = tables[1];
  EXPECT_EQ(codes[0][0], "Código do serviço");
  std::int64_t byCode = 0;
  for (std::size_t k = 1; k + 1 < codes.size(); ++k) {
    byCode += Centavos(codes[k][4]);
    if (codes[k][0] == kKeptAsText + "02693") {
      EXPECT_EQ(codes[k][1], "2,00%");
      EXPECT_EQ(codes[k][5], "0,06");  // 2,88 at 2 %: 5,76 centavos, rounded up
    }
  }
  EXPECT_EQ(codes.back()[0], "Total");
  EXPECT_EQ(Centavos(codes.back()[4]), byCode);
  EXPECT_EQ(byCode, sum);
  EXPECT_EQ(tables[2][0][0], "Totalizador");
  EXPECT_EQ(tables[3][0][0], "Fora do lote");
}

// A text of the printer's that a spreadsheet would run as a formula stays text.
TEST(AccountCsv, KeepsFormulasOfTheRecordsAsText) {
  const std::string text =
      "printer | serial==HYPERLINK(1) | mfd=MFD09 | brand=KAVRO | model=KV-TH820 | sequence=3\n"
      "user | 1 | cnpj=45997418000153 | im=4.789.123-5 | name=Copiadora\n"
      "current-user | 1\n"
      "coupon | 2026-11-03 09:00:00\n"
      "item | 02692 | Cópia | 4 | UN | 0,25 | 01S0500\n"
      "end\n"
      "z | 2026-11-03 | 2026-11-03 20:00:00\n";
  Converted c, d;
  const kvmfd::Scenario s = kvmfd::ParseScenario(Utf8ToWindows1252(text));
  const kvmfd::Scenario t = kvmfd::ParseScenario(Utf8ToWindows1252(kZOff));
  Convert(c, s.mf, s.mfd, 20261101, 20261130);
  Convert(d, t.mf, t.mfd, 20261101, 20261130);
  const Account a = BuildAccount(std::vector<std::string>{c.cotepe, d.cotepe}, {c.batch, d.batch},
                                 "47891235", kRunDay);
  const std::string csv = AccountCsv(a);
  EXPECT_EQ(csv.find(";=HYPERLINK"), std::string::npos);
  EXPECT_NE(csv.find(";" + kKeptAsText + "=HYPERLINK(1);"), std::string::npos);
}

// ISS note by note: each line's tax rounded (half a centavo up) or truncated, then added up, with
// no overflow for the largest value a line can hold.
TEST(CodeRateAccount, IssIsTakenLineByLine) {
  const struct {
    std::vector<std::int64_t> lines;
    const char* rate;
    std::int64_t iss, truncated;
  } rows[] = {{{288}, "0200", 6, 5},
              {{25, 25}, "0200", 2, 0},  // on their total of 50 it would be 1
              {{24}, "0200", 0, 0},
              {{100000}, "0500", 5000, 5000},
              {{999'999'999'999'999}, "9999", 999'899'999'999'999, 999'899'999'999'999},
              {{500}, "0000", 0, 0}};
  for (const auto& row : rows) {
    CodeRateAccount group;
    group.serviceCode = "02692";
    group.rate = row.rate;
    for (std::int64_t v : row.lines) group.AddLine(v);
    EXPECT_EQ(group.iss, row.iss) << row.lines[0] << " " << row.rate;
    EXPECT_EQ(group.issTruncated, row.truncated) << row.lines[0] << " " << row.rate;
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
  EXPECT_EQ(CnpjText("45997418000153"), "45.997.418/0001-53");
  EXPECT_EQ(CnpjText("4599741800015"), "4599741800015");
  EXPECT_EQ(MonthText("202611"), "novembro de 2026");
  EXPECT_EQ(HtmlEscaped("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
}

}  // namespace
}  // namespace vizod
