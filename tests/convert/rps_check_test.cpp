/*
 * Tests the RPS batch checker. Lines are built from field structs, fed one at a time to an
 * RpsChecker through TakeLine, and Finish returns a report whose findings are compared as line,
 * code and manual item. A fixed today keeps the date rules steady. Cases cover each field rule,
 * file-wide rules such as size and line ends, rules set by the batch's function and the provider's
 * regime, and an RpsCrossCheck that checkers run one after another share, so later batches see
 * earlier ones' keys. The last tests cover the cap on kept findings, the report texts, and reading
 * a real file split at CR LF only.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "convert/rps_check.h"
#include "convert/rps_cross_check.h"
#include "tests/support/files.h"

namespace vizod {
namespace {

using namespace std::chrono;

// Fixed so the rules that compare a period or an issue date with today give the same findings
// whenever the tests run.
constexpr year_month_day kToday = 2026y / December / 15;

// Field texts of one detail line, in line order. The defaults give a valid RPS-C of 10,00 with a
// CPF buyer (indicator 1) whose check digits pass, so a case overrides only the fields it means to
// break.
struct DetailFields {
  std::string rpsType = "RPS-C";
  std::string series = "001  ";
  std::string number = "000000000123";
  std::string date = "20261105";
  std::string situation = "T";
  std::string services = "000000000001000";
  std::string deductions = "000000000000000";
  std::string code = "02692";
  std::string rate = "0500";
  std::string retained = "2";
  std::string indicator = "1";
  std::string buyer = "00011144477735";
  std::string description = "C\xF3pia A4";
};

// Type 1 header: a version, registration 00004567 and the period 20261101 to 20261130, which holds
// the default detail date 20261105.
const std::string kHeader = "1001000045672026110120261130";

// Fields are joined with no separators, so a field of the wrong width shifts every later one. With
// the defaults the line is 87 bytes plus the description.
std::string Detail(const DetailFields& f) {
  return "3" + f.rpsType + f.series + f.number + f.date + f.situation + f.services + f.deductions +
         f.code + f.rate + f.retained + f.indicator + f.buyer + f.description;
}

// Type 9 trailer: the count in 7 digits, then the services and deductions totals in 15 each.
// Trailer(2, 2000) is 9, 0000002, 000000000002000 and fifteen zeros. A value wider than its field
// is written whole and lengthens the line.
std::string Trailer(int count, long long services, long long deductions = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "9%07d%015lld%015lld", count, services, deductions);
  return text;
}

// Two RPS of 10,00 each, one per service item of a coupon.
std::vector<std::string> ValidBatch() {
  // The details differ only in series, so their keys differ, and 2 × 1000 matches the trailer's
  // 2000.
  return {kHeader, Detail({}), Detail({.series = "002  "}), Trailer(2, 2000)};
}

// A finding by its line and the manual's code, or for a rule without one, the manual's item.
struct Found {
  std::int64_t line;
  int code;
  // Left empty for coded findings. It is compared too, so a case must name the item whenever the
  // checker states one.
  std::string_view item = {};
  bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  out << "line " << f.line << " code " << f.code;
  if (!f.item.empty()) out << " " << f.item;
  return out;
}

// Keeps only the line, code and manual item of each finding, in report order. Cases therefore
// compare order, but not texts or severities.
std::vector<Found> Codes(const RpsCheckReport& report) {
  std::vector<Found> found;
  for (const RpsFinding& f : report.findings) found.push_back({f.line, f.code, f.statedIn});
  return found;
}

constexpr std::string_view kText = "item 2.1 do manual";            // ISO-8859-1, at most 10 MB
constexpr std::string_view kControl = "itens 2.1 e 3.5 do manual";  // and "|" for a line break

// Line numbers count from 1 in the order the lines are fed; the one-argument TakeLine is used for
// every line.
RpsCheckReport Check(const std::vector<std::string>& lines) {
  RpsChecker checker(kToday);
  for (const std::string& line : lines) checker.TakeLine(line);
  return checker.Finish();
}

TEST(RpsCheckTest, ValidBatchHasNoFinding) {
  const RpsCheckReport report = Check(ValidBatch());
  EXPECT_TRUE(report.Clean());
  EXPECT_TRUE(report.findings.empty());
  // Zero errors and zero alerts give the accepting summary.
  EXPECT_EQ(FormatCheckSummary(report), "A prefeitura aceitaria o arquivo: 0 erros, 0 alertas.");
}

// A named batch and the findings expected from it, in the order the checker reports them.
struct BadBatch {
  const char* name;
  std::vector<std::string> lines;
  std::vector<Found> expected;
};

// Each rule on a batch that breaks it and nothing else, with the line the prefeitura would name.
TEST(RpsCheckTest, EachRuleNamesItsLineAndCode) {
  const std::string t2 = Trailer(2, 2000);
  const BadBatch cases[] = {
      {"header: version, registration and length",
       {"1002000A4567202611012026113000", Detail({}), Detail({.series = "002  "}), t2},
       {{1, 102}, {1, 111}, {1, 112}}},
      {"header: dates that are no dates",
       {"1001000045672026113120261300", Detail({}), Detail({.series = "002  "}), t2},
       {{1, 103}, {1, 105}}},
      {"header: dates before the prefeitura's first day and an end before the start",
       {"1001000045672006053120060101", Detail({.date = "20061105"}),
        Detail({.series = "002  ", .date = "20061105"}), t2},
       {{1, 104}, {1, 106}, {1, 108}}},
      {"header: a period after today",
       {"1001000045672026121620261231", Detail({.date = "20261216"}),
        Detail({.series = "002  ", .date = "20261216"}), t2},
       {{1, 113}, {1, 107}, {2, 313}, {3, 313}}},
      {"no header", {Detail({}), Detail({.series = "002  "}), t2}, {{1, 101}}},
      {"a second header among the details",
       {kHeader, Detail({}), kHeader, Detail({.series = "002  "}), t2},
       {{3, 201}}},
      {"RPS type, number, situation",
       {kHeader, Detail({.rpsType = "RPS  ", .number = "00000000012A"}),
        Detail({.series = "002  ", .number = "000000000000", .situation = "E"}), t2},
       {{2, 205}, {2, 228}, {3, 315}, {3, 206}}},
      {"issue dates: invalid, after today, before 2006, outside the period",
       {"1001000045672006060120261215", Detail({.date = "20260229"}),
        Detail({.series = "002  ", .date = "20261216"}),
        Detail({.series = "003  ", .date = "20051231"}), Trailer(3, 3000)},
       {{2, 312}, {3, 313}, {4, 314}}},
      {"issue date outside the header's period",
       {kHeader, Detail({.date = "20261031"}), Detail({.series = "002  ", .date = "20261201"}), t2},
       {{2, 207}, {3, 207}}},
      {"amounts that are no numbers make the trailer's totals unknowable",
       {kHeader, Detail({.services = "-00000000001000"}),
        Detail({.series = "002  ", .deductions = "00000000000001O"}), t2},
       {{2, 303}, {3, 305}}},
      {"deductions on a coupon line, above the value or not",
       {kHeader, Detail({.deductions = "000000000002000"}),
        Detail({.series = "002  ", .deductions = "000000000000010"}), Trailer(2, 2000, 2010)},
       {{2, 304}, {2, 391}, {3, 391}}},
      {"service code and rate",
       {kHeader, Detail({.code = "0269A", .rate = "5,00"}),
        Detail({.series = "002  ", .code = "00000"}), Detail({.series = "003  ", .code = "09001"}),
        Trailer(3, 3000)},
       {{2, 333}, {2, 227}, {3, 310}, {4, 222}}},
      {"ISS retained",
       {kHeader, Detail({.retained = "3"}), Detail({.series = "002  ", .retained = "0"}),
        Detail({.series = "003  ", .retained = "1", .indicator = "3", .buyer = "00000000000000"}),
        Trailer(3, 3000)},
       {{2, 517}, {3, 210}, {4, 311}}},
      {"buyer indicator and number",
       {kHeader, Detail({.indicator = "0"}), Detail({.series = "002  ", .indicator = "3"}),
        Detail({.series = "003  ", .buyer = "00000000000000"}),
        Detail({.series = "004  ", .buyer = "12311144477735"}),
        Detail({.series = "005  ", .buyer = "000111.444.777"}), Trailer(5, 5000)},
       {{2, 213}, {3, 212}, {4, 360}, {5, 360}, {6, 360}}},
      {"check digits: a CNPJ's reject the batch, a CPF's only cost the buyer's credit",
       {kHeader, Detail({.indicator = "2", .buyer = "11222333000182"}),
        Detail({.series = "002  ", .buyer = "00011144477736"}),
        Detail({.series = "003  ", .indicator = "2", .buyer = "11222333000181"}), Trailer(3, 3000)},
       {{2, 302}, {3, 337}}},
      {"blank description, or none at all",
       {kHeader, Detail({.description = "    "}), Detail({.series = "002  ", .description = ""}),
        t2},
       {{2, 322}, {3, 322}}},
      {"the same series and number twice; another series is another RPS",
       {kHeader, Detail({}), Detail({.series = "002  "}), Detail({.situation = "C"}),
        Trailer(3, 3000)},
       {{4, 215}}},
      {"trailer: count and totals that do not agree",
       {kHeader, Detail({}), Detail({.series = "002  "}), Trailer(3, 2001, 1)},
       {{4, 902}, {4, 903}, {4, 904}}},
      {"trailer: fields that are no numbers, extra characters",
       {kHeader, Detail({}), Detail({.series = "002  "}),
        "9" + std::string("000000A") + "000000000002000" + "00000000000000O" + " "},
       {{4, 908}, {4, 910}, {4, 911}}},
      {"no trailer", {kHeader, Detail({}), Detail({.series = "002  "})}, {{0, 905}}},
      {"lines after the trailer are reported once and not checked",
       {kHeader, Detail({}), Detail({.series = "002  "}), t2, Detail({}), "garbage"},
       {{5, 906}}},
      {"no detail line", {kHeader, Trailer(0, 0)}, {{0, 202}}},
      {"empty file", {}, {{0, 101}, {0, 202}, {0, 905}}},
      {"a type-2 line is counted in the trailer but not checked",
       {kHeader, Detail({}), "2RPS  " + Detail({}).substr(6), t2},
       {{3, 0}}},
  };
  for (const BadBatch& c : cases) {
    SCOPED_TRACE(c.name);
    const RpsCheckReport report = Check(c.lines);
    EXPECT_EQ(Codes(report), c.expected);
    // Every finding needs a text, and the report's alert count must match the alerts among its
    // findings. Accepted must depend on errors alone, so alerts never reject a batch.
    std::int64_t alerts = 0;
    for (const RpsFinding& f : report.findings) {
      EXPECT_FALSE(f.text.empty());
      if (f.severity == RpsSeverity::kAlert) ++alerts;
    }
    EXPECT_EQ(report.alerts, alerts);
    EXPECT_EQ(report.Accepted(), report.errors == 0);
  }
}

// A batch of exactly `bytes` bytes, CR LF included, that breaks no rule of its lines.
std::vector<std::string> BatchOfBytes(std::size_t bytes) {
  // With a 200-byte description, the 87 fixed bytes and CR LF, each detail takes 289 bytes. The
  // header and trailer, each with its CR LF, take 30 and 40.
  const std::string description(200, 'x');
  const std::size_t detailBytes = Detail({.description = description}).size() + 2;
  const std::size_t fixed = kHeader.size() + 2 + Trailer(0, 0).size() + 2;
  // For 10 MiB: (10,485,760 − 70) / 289 gives 36,282 details, with 192 bytes left over.
  const std::size_t count = (bytes - fixed) / detailBytes;
  std::vector<std::string> lines = {kHeader};
  // Numbers run from 1 to count, twelve digits wide, so no two details share a key.
  for (std::size_t i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%012lld", static_cast<long long>(i));
    lines.push_back(Detail({.number = number, .description = description}));
  }
  // The leftover bytes go onto the last description as 'y', making the total exactly `bytes`.
  lines.back() += std::string(bytes - fixed - count * detailBytes, 'y');
  // Each detail is worth 10,00, so the trailer's count and totals agree and only the size can
  // break a rule.
  lines.push_back(Trailer(static_cast<int>(count), 1000LL * static_cast<long long>(count)));
  return lines;
}

// The rules that look beyond a line's fields: the file's size and its last line end, a
// registration of zeros, the bytes a line may hold, buyers of one repeated digit, a line longer
// than any record.
TEST(RpsCheckTest, RulesBeyondTheFields) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Found> expected;
    // False drops the CR LF after the last line only.
    bool lastLineEnds = true;
  };
  // The first batch fills the limit exactly; the second is one byte over it.
  std::vector<std::string> tenMegabytes = BatchOfBytes(10 * 1024 * 1024);
  std::vector<std::string> overTenMegabytes = BatchOfBytes(10 * 1024 * 1024 + 1);
  const std::string t2 = Trailer(2, 2000);
  const std::string t3 = Trailer(3, 3000);
  const Case cases[] = {
      {"the writer's keys (printer and item, date and CCF) and ISO-8859-1 letters pass",
       {kHeader, Detail({.series = "01001", .number = "261115000123", .description = "Caf\xE9"}),
        Detail({.series = "01002", .number = "261115000123", .description = "\xA0|\xFF"}), t2},
       {}},
      {"a file of 10 MB passes", tenMegabytes, {}},
      {"one byte more, and the prefeitura does not take it", overTenMegabytes, {{0, 0, kText}}},
      {"the trailer without the CR LF that ends it",
       {kHeader, Detail({}), Detail({.series = "002  "}), t2},
       {{4, 905}},
       false},
      {"a registration of zeros",
       {"1001000000002026110120261130", Detail({}), Detail({.series = "002  "}), t2},
       {{1, 109}}},
      {"control bytes: a tab, a lone LF, a lone CR and DEL, once a line",
       {kHeader, Detail({.description = "a\tb\tc"}),
        Detail({.series = "002  ", .description = "a\nb"}),
        Detail({.series = "003  ", .description = "a\rb\x7F"}), t3},
       {{2, 0, kControl}, {3, 0, kControl}, {4, 0, kControl}}},
      {"bytes 128 to 159 have no ISO-8859-1 character",
       {kHeader, Detail({.description = "a \x96 b"}),
        Detail({.series = "002  ", .description = "\x80\x9F\x01"}), t2},
       {{2, 0, kText}, {3, 0, kControl}, {3, 0, kText}}},
      {"a CPF or CNPJ of one repeated digit, whose check digits a CPF's pass",
       {kHeader, Detail({.buyer = "00011111111111"}),
        Detail({.series = "002  ", .buyer = "00099999999999"}),
        Detail({.series = "003  ", .indicator = "2", .buyer = "11111111111111"}), t3},
       {{2, 360}, {3, 360}, {4, 360}}},
      {"a line longer than any record",
       {kHeader, Detail({.description = std::string(70000, 'x')}), Detail({.series = "002  "}), t2},
       {{2, 341}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RpsChecker checker(kToday);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      // Every line but the last is passed as ended by CR LF; the last is too, unless lastLineEnds
      // is false. The length passed is the line's own size.
      const bool last = i + 1 == c.lines.size();
      checker.TakeLine(c.lines[i], c.lines[i].size(), !last || c.lastLineEnds);
    }
    EXPECT_EQ(Codes(checker.Finish()), c.expected);
  }
}

// Short names for the three batch functions used in the cases below.
constexpr RpsFunction kEmission = RpsFunction::kEmission;
constexpr RpsFunction kReissue = RpsFunction::kReissue;
constexpr RpsFunction kCancellation = RpsFunction::kCancellation;

// What a line may be by the batch's function (manual 2.8), the provider's regime and the buyer.
TEST(RpsCheckTest, RulesOfTheFunctionTheRegimeAndTheBuyer) {
  struct Case {
    const char* name;
    RpsCheckOptions options;
    std::vector<std::string> lines;
    std::vector<Found> expected;
  };
  const std::string t2 = Trailer(2, 2000);
  const std::vector<std::string> withCancelled = {
      kHeader, Detail({}), Detail({.series = "002  ", .situation = "C"}), t2};
  const std::vector<std::string> allCancelled = {kHeader, Detail({.situation = "C"}),
                                                 Detail({.series = "002  ", .situation = "C"}), t2};
  // A type 5 line: the bytes 5 and 2, a CNPJ, then eight zeros. After an RPS-C it draws 507; after
  // a type-2 line it is not checked.
  const std::string t5 = "52" + std::string("11222333000181") + std::string(8, '0');
  // Named in place of a code in the Simples finding, and expected again in that finding's
  // formatted kind.
  constexpr std::string_view kSimplesRule =
      "Resolução CGSN nº 191/2026; IN SF/SUREM nº 13/2026, art. 1º-A";
  const Case cases[] = {
      {"a C line in an emission", RpsCheckOptions(kToday, kEmission), withCancelled, {{3, 1600}}},
      {"a C line in a re-issue", RpsCheckOptions(kToday, kReissue), withCancelled, {{3, 1600}}},
      {"a T line in a cancellation",
       RpsCheckOptions(kToday, kCancellation),
       withCancelled,
       {{2, 1602}}},
      {"a cancellation of C lines", RpsCheckOptions(kToday, kCancellation), allCancelled, {}},
      {"a writer that states no function", RpsCheckOptions(kToday), withCancelled, {}},
      {"ISS retained by a CPF buyer; a CNPJ buyer may retain it",
       RpsCheckOptions(kToday),
       {kHeader, Detail({.retained = "1"}),
        Detail({.series = "002  ", .retained = "1", .indicator = "2", .buyer = "11222333000181"}),
        t2},
       {{2, 1616}}},
      {"an intermediary after an RPS-C; after a type-2 line it is not checked",
       RpsCheckOptions(kToday),
       {kHeader, Detail({}), t5, "2RPS  " + Detail({}).substr(6), t5, t2},
       {{3, 507}, {4, 0}, {5, 0}}},
      {"a MEI from 01/09/2023",
       RpsCheckOptions(kToday, RpsFunction::kUnstated, ProviderRegime::kMei),
       {"1001000045672023080120261130", Detail({.date = "20230831"}),
        Detail({.series = "002  ", .date = "20230901"}), t2},
       {{3, 359}}},
      {"a Simples provider from 01/11/2026",
       RpsCheckOptions(kToday, RpsFunction::kUnstated, ProviderRegime::kSimples),
       {"1001000045672026100120261130", Detail({.date = "20261031"}),
        Detail({.series = "002  ", .date = "20261101"}), t2},
       {{3, 0, kSimplesRule}}},
      {"another regime",
       RpsCheckOptions(kToday, RpsFunction::kUnstated, ProviderRegime::kOther),
       ValidBatch(),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options carry today, the batch's function and the provider's regime;
    // RpsFunction::kUnstated leaves the function unchecked.
    RpsChecker checker(c.options);
    for (const std::string& line : c.lines) checker.TakeLine(line);
    const RpsCheckReport report = checker.Finish();
    EXPECT_EQ(Codes(report), c.expected);
    for (const RpsFinding& f : report.findings) {
      // Only code-0 findings that name a rule are checked here. FindingKind prints them as Erro
      // with the rule in parentheses, and in these cases only the Simples finding is one.
      if (f.code == 0 && !f.statedIn.empty()) {
        EXPECT_EQ(FindingKind(f), "Erro (" + std::string(kSimplesRule) + ")");
      }
    }
  }
}

// Batches checked in the order they would be sent, each for its function: what each one's RPS
// meet in the batches before it.
TEST(RpsCheckTest, BatchesSentOneAfterAnother) {
  struct Sent {
    RpsFunction function;
    std::vector<std::string> lines;
  };
  struct Case {
    const char* name;
    std::vector<Sent> files;
    std::vector<std::vector<Found>> expected;  // one list a file
  };
  const std::string t2 = Trailer(2, 2000);
  const std::vector<std::string> sent = ValidBatch();
  // Same keys as the sent batch, but the second RPS's services rise to 2000 and the trailer's
  // total to 3000.
  const std::vector<std::string> oneChanged = {
      kHeader, Detail({}), Detail({.series = "002  ", .services = "000000000002000"}),
      Trailer(2, 3000)};
  const std::vector<std::string> cancelled = {kHeader, Detail({.situation = "C"}),
                                              Detail({.series = "002  ", .situation = "C"}), t2};
  // Both RPS cancelled, but the second also changes its description.
  const std::vector<std::string> cancelledChanged = {
      kHeader, Detail({.situation = "C"}),
      Detail({.series = "002  ", .situation = "C", .description = "Outra"}), t2};
  // Only the trailer's total is off by one, which draws error 903.
  const std::vector<std::string> rejected = {kHeader, Detail({}), Detail({.series = "002  "}),
                                             Trailer(2, 2001)};
  // Registration 00009999 instead of 00004567, so the same series and numbers are another
  // provider's keys.
  const std::vector<std::string> otherProvider = {"1001000099992026110120261130", Detail({}),
                                                  Detail({.series = "002  "}), t2};
  const Case cases[] = {
      {"the same batch again is an error",
       {{kEmission, sent}, {kEmission, sent}},
       {{}, {{2, 224}, {3, 224}}}},
      {"a changed RPS goes only by re-issue",
       {{kEmission, sent}, {kEmission, oneChanged}},
       {{}, {{2, 224}, {3, 1604}}}},
      {"a re-issue: a changed RPS is re-issued, an unchanged one refused",
       {{kEmission, sent}, {kReissue, oneChanged}},
       {{}, {{2, 1620}, {3, 217}}}},
      {"a re-issue of RPS no batch sent",
       {{kEmission, {kHeader, Detail({}), Trailer(1, 1000)}}, {kReissue, oneChanged}},
       {{}, {{2, 1620}, {3, 1609}}}},
      {"a re-issue checked alone cannot know what was sent", {{kReissue, oneChanged}}, {{}}},
      {"a cancellation, then the same RPS again",
       {{kEmission, sent},
        {kCancellation, cancelled},
        {kCancellation, cancelled},
        {kEmission, sent}},
       {{}, {}, {{2, 223}, {3, 223}}, {{2, 223}, {3, 223}}}},
      {"a cancellation that changes more than the situation",
       {{kEmission, sent}, {kCancellation, cancelledChanged}},
       {{}, {{3, 217}}}},
      {"a rejected batch records nothing",
       {{kEmission, rejected}, {kEmission, sent}, {kReissue, oneChanged}},
       {{{4, 903}}, {}, {{2, 1620}, {3, 217}}}},
      {"keys are the provider's own", {{kEmission, sent}, {kEmission, otherProvider}}, {{}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The RpsCrossCheck shared by every checker in a case holds the keys of the batches accepted
    // so far. Each checker gets its file's function and a name, LOTE1.TXT, LOTE2.TXT and so on,
    // that findings can cite.
    RpsCrossCheck across;
    std::vector<std::vector<Found>> found;
    std::vector<RpsFinding> last;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      // The empty second argument stands where the streaming test passes its finding callback.
      RpsChecker checker(RpsCheckOptions(kToday, c.files[i].function), {}, across,
                         "LOTE" + std::to_string(i + 1) + ".TXT");
      for (const std::string& line : c.files[i].lines) checker.TakeLine(line);
      const RpsCheckReport report = checker.Finish();
      found.push_back(Codes(report));
      last = report.findings;
    }
    EXPECT_EQ(found, c.expected);
    // In each case's last file, code 217 is the one alert; every other finding there is an error.
    for (const RpsFinding& f : last) {
      EXPECT_EQ(f.severity, f.code == 217 ? RpsSeverity::kAlert : RpsSeverity::kError) << f.code;
    }
  }
  // A finding names the key and both lines.
  RpsCrossCheck across;
  for (const auto* file : {&sent, &oneChanged}) {
    RpsChecker checker(RpsCheckOptions(kToday, kEmission), {}, across,
                       file == &sent ? "A.TXT" : "B.TXT");
    for (const std::string& line : *file) checker.TakeLine(line);
    const RpsCheckReport report = checker.Finish();
    if (file == &sent) continue;
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(FormatFinding(report.findings[1]),
              "Linha 3: Erro 1604: RPS já enviado em outro arquivo, com outros dados: a reemissão "
              "de notas não pode ser realizada pela emissão; envie-o num arquivo de reemissão "
              "(..._REEMISSAO.TXT) (série \"002  \", número 000000000123: linha 3 de A.TXT e "
              "linha 3 de B.TXT)");
  }
}

TEST(RpsCheckTest, TheFileNameSaysTheFunction) {
  // The function comes from the name after its last / or \: a trailing _REEMISSAO or
  // _CANCELAMENTO, in any letter case and optionally followed by _parteN, picks it. The word
  // anywhere else, or without its underscore, leaves an emission.
  const std::pair<const char*, RpsFunction> cases[] = {
      {"RPS_KV01_20261101_20261130.TXT", kEmission},
      {"/out/RPS_KV01_20261101_20261130_REEMISSAO.TXT", kReissue},
      {"C:\\RPS\\rps_kv01_20261101_20261130_cancelamento.txt", kCancellation},
      {"RPS_KV01_20261101_20261130_REEMISSAO_parte2.TXT", kReissue},
      {"RPS_KV01_20261101_20261130_CANCELAMENTO_parte10.TXT", kCancellation},
      {"RPS_REEMISSAO_KV01.TXT", kEmission},
      {"/out/CANCELAMENTO", kEmission},
      {"_CANCELAMENTO", kCancellation},
  };
  for (const auto& [name, function] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(RpsFunctionOfFileName(name), function);
  }
}

// A repeated RPS is found however the batch orders its numbers, with the line it repeats.
TEST(RpsCheckTest, RepeatsAreFoundInAnyOrder) {
  struct Key {
    std::string series;
    int number;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<std::pair<std::int64_t, std::int64_t>> repeats;  // line, line it repeats
  };
  std::vector<Key> manySeries;
  for (int i = 0; i < 70; ++i) manySeries.push_back({std::to_string(100 + i) + "  ", 1});
  manySeries.push_back({"100  ", 1});
  manySeries.push_back({"100  ", 2});
  manySeries.push_back({"169  ", 1});
  // More keys than the first blocks of the remembered keys hold, with gaps between numbers and
  // bytes above 127 in the series, before the numbers turn back.
  std::vector<Key> longRun;
  for (int i = 0; i < 3000; ++i)
    longRun.push_back({i % 2 ? "\xE7"
                               "01"
                             : "1",
                       i * 300000 + 7});
  longRun.push_back(longRun[5]);
  longRun.push_back(longRun[2999]);
  longRun.push_back({longRun[1500].series, longRun[1500].number + 1});
  const Case cases[] = {
      {"ascending numbers", {{"1", 1}, {"2", 1}, {"1", 2}, {"1", 1}}, {{5, 2}}},
      {"a long ascending run, then numbers that go back", longRun, {{3002, 7}, {3003, 3001}}},
      {"numbers that go back",
       {{"1", 5}, {"1", 3}, {"1", 5}, {"2", 5}, {"1", 3}},
       {{4, 2}, {6, 3}}},
      {"many series under one number", manySeries, {{72, 2}, {74, 71}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = {kHeader};
    for (const Key& key : c.keys) {
      char number[16];
      std::snprintf(number, sizeof number, "%012d", key.number);
      // The series is padded or cut to five bytes and the number zero-padded to twelve digits, the
      // widths Detail needs.
      lines.push_back(Detail({.series = (key.series + "     ").substr(0, 5), .number = number}));
    }
    const int count = static_cast<int>(c.keys.size());
    lines.push_back(Trailer(count, 1000LL * count));
    std::vector<std::pair<std::int64_t, std::int64_t>> repeats;
    // Every finding here must be 215. Its text ends with the line it repeats, read after the last
    // "linha ".
    for (const RpsFinding& f : Check(lines).findings) {
      EXPECT_EQ(f.code, 215);
      const std::size_t at = f.text.rfind("linha ");
      repeats.emplace_back(f.line, std::stoll(f.text.substr(at + 6)));
    }
    EXPECT_EQ(repeats, c.repeats);
  }
}

TEST(RpsCheckTest, AlertsAloneLeaveTheBatchAccepted) {
  std::vector<std::string> lines = ValidBatch();
  // A wrong CPF check digit costs only alert 337, and the empty line after the trailer adds alert
  // 906. Both findings are alerts, so the batch stays accepted.
  lines[2] = Detail({.series = "002  ", .buyer = "00011144477736"});
  lines.push_back("");
  const RpsCheckReport report = Check(lines);
  EXPECT_TRUE(report.Accepted());
  EXPECT_EQ(report.alerts, 2);
  ASSERT_EQ(report.findings.size(), 2u);
  EXPECT_EQ(report.findings[0].severity, RpsSeverity::kAlert);
  EXPECT_EQ(FormatFinding(report.findings[1]),
            "Linha 5: Alerta 906: linhas após o rodapé: a prefeitura as ignora; remova-as ou "
            "mova o rodapé para o fim");
  EXPECT_EQ(FormatCheckSummary(report), "A prefeitura aceitaria o arquivo: 0 erros, 2 alertas.");
}

TEST(RpsCheckTest, EveryFindingIsCountedAndStreamedButOnlyTheFirstAreKept) {
  std::vector<std::string> lines = {kHeader};
  const int kRepeats = 150;
  for (int i = 0; i <= kRepeats; ++i) lines.push_back(Detail({}));
  lines.push_back(Trailer(kRepeats + 1, 1000LL * (kRepeats + 1)));

  std::vector<std::string> streamed;
  // The callback receives every finding as it is found, while the report keeps only the first
  // kKeptFindings.
  RpsChecker checker(kToday, [&](const RpsFinding& f) { streamed.push_back(FormatFinding(f)); });
  for (const std::string& line : lines) checker.TakeLine(line);
  const RpsCheckReport report = checker.Finish();

  EXPECT_EQ(report.errors, kRepeats);
  EXPECT_EQ(report.findings.size(), RpsCheckReport::kKeptFindings);
  ASSERT_EQ(streamed.size(), static_cast<std::size_t>(kRepeats));
  EXPECT_EQ(streamed.back(),
            "Linha 152: Erro 215: RPS em duplicidade: série e número já usados; cada RPS precisa "
            "de série e número próprios (série \"001  \", número 000000000123, já na linha 2)");
  EXPECT_EQ(FormatCheckSummary(report), "A prefeitura rejeitaria o arquivo: 150 erros, 0 alertas.");
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  // The end is added after every line, the last included.
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The prefeitura splits the file at CR LF only: LF-only files are one long line to it.
TEST(RpsCheckTest, FilesAreReadAsCrLfLines) {
  test::TempFolder folder;
  const std::string path = folder.Path("RPS.TXT");
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Found> expected;
  };
  std::vector<std::string> longDescription = ValidBatch();
  // 3 MiB of 'x' appended to the first detail.
  longDescription[1] += std::string(3 << 20, 'x');  // longer than the read buffer
  const std::string valid = Joined(ValidBatch(), "\r\n");
  const Case cases[] = {
      {"CR LF", valid, {}},
      {"the trailer without its CR LF", valid.substr(0, valid.size() - 2), {{4, 905}}},
      {"a line longer than the read buffer is judged by its start and its length",
       Joined(longDescription, "\r\n"),
       {{2, 341}}},
      {"a lone LF stays inside its line",
       Joined(ValidBatch(), "\n"),
       {{1, 0, kControl}, {1, 112}, {0, 202}, {0, 905}}},
      {"a lone CR too, and a CR LF split across two reads",
       std::string(kHeader) + "\r\r\n" + std::string((1 << 20) - 32, 'x') + "\r\n" +
           Joined({Detail({}), Detail({.series = "002  "}), Trailer(2, 2000)}, "\r\n"),
       {{1, 0, kControl}, {1, 112}, {2, 201}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same RPS.TXT, which CheckRpsFile then reads from disk.
    test::WriteFile(path, c.bytes);
    EXPECT_EQ(Codes(CheckRpsFile(path, kToday)), c.expected);
  }
  // A missing file throws FileError instead of returning a report.
  EXPECT_THROW(CheckRpsFile(folder.Path("missing.TXT"), kToday), FileError);
}

}  // namespace
}  // namespace vizod
