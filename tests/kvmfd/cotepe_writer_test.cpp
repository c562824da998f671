/*
 * Tests of BuildCotepeText. The fixture parses small.scn into a Scenario, builds the COTEPE text
 * for November 2026 from its MF and MFD dumps, and splits that text into lines at CR LF. Each test
 * picks records by their three-character type with OfType and reads fields through the record
 * tables' Get. Between them the tests check record lengths, order and counts, the header's period
 * and Z numbers, where coupon and item fields stand, that a one-day period keeps both its ends,
 * and that control characters in texts become blanks.
 */
#include "kvmfd/cotepe_writer.h"

#include <gtest/gtest.h>

#include <map>

#include "formats/cotepe.h"
#include "kvmfd/scenario.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

// Both ends are yyyymmdd numbers, and both belong to the period, as BothEndsOfThePeriodBelongToIt
// shows.
const Period kNovember{20261101, 20261130};

// A last piece with no CR LF gets "<no CR LF>" appended, so the length and type checks fail on it
// instead of passing. For example "E01..\r\nE02x" gives "E01.." and "E02x<no CR LF>". An empty
// text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

using vizod::Get;
using E01 = vizod::cotepe::E01;
using E02 = vizod::cotepe::E02;
using E14 = vizod::cotepe::E14;
using E15 = vizod::cotepe::E15;
using E16 = vizod::cotepe::E16;

// Copies the field's view into a string so that EXPECT_EQ compares and prints it as text. The
// field's type is deduced, so an id from any record's table can be passed.
std::string At(std::string_view line, auto field) {
  return std::string(Get(line, field));
}

// Only trailing blanks are dropped, since text fields are padded with blanks on the right. Leading
// blanks stay.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keeps the writer's order. A line shorter than three characters compares unequal, so it is never
// kept.
std::vector<std::string> OfType(const std::vector<std::string>& lines, const std::string& type) {
  std::vector<std::string> result;
  for (const auto& l : lines)
    if (l.compare(0, 3, type) == 0) result.push_back(l);
  return result;
}

// Members are initialised in declaration order, so scenario_ must stay above lines_, which reads
// it.
class CotepeWriterTest : public ::testing::Test {
 protected:
  Scenario scenario_ = ParseScenario(test::ReadFile(test::DataFile("small.scn")));
  std::vector<std::string> lines_ = Lines(BuildCotepeText(scenario_.mf, scenario_.mfd, kNovember));
};

TEST_F(CotepeWriterTest, RecordsHaveTheirOfficialLengthsInTheLayoutsOrder) {
  // The lengths the layout gives each record.
  const std::map<std::string, std::size_t> lengths = {{"E01", 166}, {"E02", 272}, {"E12", 101},
                                                      {"E13", 72},  {"E14", 191}, {"E15", 267},
                                                      {"E16", 90},  {"E21", 106}};
  // The record types are compared as strings, so "E12" may follow "E02", but "E02" after "E12"
  // fails.
  std::map<std::string, int> counts;
  std::string previous;
  for (const auto& line : lines_) {
    const std::string type = line.substr(0, 3);
    ASSERT_TRUE(lengths.count(type)) << line;
    EXPECT_EQ(line.size(), lengths.at(type)) << line;
    EXPECT_GE(type, previous) << "records out of the layout's order";
    previous = type;
    ++counts[type];
    // The serial is read through E16's table on every record type but E01 and E02, so this expects
    // the serial at the same place in each of those types.
    if (type != "E01" && type != "E02") {
      EXPECT_EQ(At(line, E16::kSerial), "KV0300000000000417  ");
    }
  }
  // The counts small.scn gives for November.
  const std::map<std::string, int> expected = {{"E01", 1}, {"E02", 1},  {"E12", 2}, {"E13", 13},
                                               {"E14", 5}, {"E15", 11}, {"E16", 3}, {"E21", 5}};
  EXPECT_EQ(counts, expected);
}

TEST_F(CotepeWriterTest, HeaderCarriesThePeriodAndTheCurrentUser) {
  const std::string e01 = OfType(lines_, "E01").at(0);
  EXPECT_EQ(At(e01, E01::kInitialDate), "20261101");
  EXPECT_EQ(At(e01, E01::kFinalDate), "20261130");
  EXPECT_EQ(At(e01, E01::kUserCnpj), "45997418000153");
  // The first and last Z of the period.
  EXPECT_EQ(At(e01, E01::kFirstCrz) + At(e01, E01::kLastCrz), "000031000032");
  const std::string e02 = OfType(lines_, "E02").at(0);
  EXPECT_EQ(At(e02, E02::kCnpj), "45997418000153");
  EXPECT_EQ(At(e02, E02::kUserNumber), "02");
}

TEST_F(CotepeWriterTest, CouponFieldsStandWhereTheConverterReadsThem) {
  struct Coupon {
    const char *coo, *date, *subtotal, *discount, *type, *cancel, *buyer;
  };
  // One entry for each E14 record, in the order they are written. Amounts are zero-padded digits.
  const std::vector<Coupon> expected = {
      {"000123", "20261102", "00000000003000", "0000000000100", "V", "N", "00052998224725"},
      {"000124", "20261102", "00000000001200", "0000000001000", "P", "N", "11444777000161"},
      {"000126", "20261103", "00000000001100", "0000000000090", "V", "N", "00000000000000"},
      {"000127", "20261103", "00000000001000", "0000000000500", "P", "S", "00052998224725"},
      {"000128", "20261104", "00000000005700", "0000000000000", "V", "N", "00000000000000"},
  };
  const auto records = OfType(lines_, "E14");
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& r = records[k];
    const auto& e = expected[k];
    EXPECT_EQ(At(r, E14::kCoo), e.coo) << r;
    EXPECT_EQ(At(r, E14::kIssueDate), e.date) << r;
    EXPECT_EQ(At(r, E14::kSubtotal), e.subtotal) << r;
    EXPECT_EQ(At(r, E14::kDiscount), e.discount) << r;
    EXPECT_EQ(At(r, E14::kDiscountType), e.type) << r;
    EXPECT_EQ(At(r, E14::kCancel), e.cancel) << r;
    EXPECT_EQ(At(r, E14::kBuyerNumber), e.buyer) << r;
  }
}

TEST_F(CotepeWriterTest, ItemFieldsStandWhereTheConverterReadsThem) {
  struct Item {
    const char *coo, *ccf, *code, *description, *discount, *net, *totaliser, *cancel;
  };
  // A literal is split after \xE1 because a hex escape would otherwise swallow the hex digit 'f'
  // that follows. Totaliser codes shorter than seven characters are padded with blanks, as in "NS1
  // ".
  const std::vector<Item> expected = {
      {"000123", "000096", "0201", "Encaderna\xE7\xE3o espiral", "00000000", "00000000001000",
       "01S0500", "N"},
      {"000123", "000096", "0202", "Plastifica\xE7\xE3o A4", "00000000", "00000000001000",
       "01S0500", "N"},
      {"000123", "000096", "0203", "Impress\xE3o colorida", "00000000", "00000000001000", "02S0200",
       "N"},
      {"000124", "000097", "7891000100103",
       "Caneta esferogr\xE1"
       "fica azul",
       "00000000", "00000000000450", "01T1800", "N"},
      {"000124", "000097", "123", "Digitaliza\xE7\xE3o de documentos", "00000050", "00000000000750",
       "NS1    ", "N"},
      {"000126", "000098", "0101", "C\xF3pia A4 P&B", "00000000", "00000000000500", "01S0500", "N"},
      {"000126", "000098", "0301", "Revela\xE7\xE3o de foto 10x15", "00000000", "00000000000600",
       "01S0500", "S"},
      {"000126", "000098", "0302", "Impress\xE3o A3", "00000000", "00000000000600", "IS1    ", "N"},
      {"000127", "000099", "0201", "Encaderna\xE7\xE3o espiral", "00000000", "00000000001000",
       "01S0500", "N"},
      {"000128", "000100", "555", "Papel sulfite kg", "00000000", "00000000001200", "01T1800", "P"},
      {"000128", "000100", "0401",
       "Servi\xE7o de arte gr\xE1"
       "fica",
       "00000000", "00000000004500", "01S0500", "N"},
  };
  const auto records = OfType(lines_, "E15");
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& r = records[k];
    const auto& e = expected[k];
    EXPECT_EQ(At(r, E15::kCoo), e.coo) << r;
    EXPECT_EQ(At(r, E15::kCcf), e.ccf) << r;
    // Product code and description are padded with blanks, so they are trimmed before comparing.
    EXPECT_EQ(Trimmed(At(r, E15::kProductCode)), e.code) << r;
    EXPECT_EQ(Trimmed(At(r, E15::kDescription)), e.description) << r;
    EXPECT_EQ(At(r, E15::kDiscount), e.discount) << r;
    EXPECT_EQ(At(r, E15::kNetTotal), e.net) << r;
    EXPECT_EQ(At(r, E15::kTotaliser), e.totaliser) << r;
    EXPECT_EQ(At(r, E15::kCancel), e.cancel) << r;
  }
}

TEST_F(CotepeWriterTest, BothEndsOfThePeriodBelongToIt) {
  // A one-day period of 20261102 keeps only coupons 000123 and 000124 with their 3 + 2 = 5 items,
  // and Z 000031 is then both first and last.
  const auto day = Lines(BuildCotepeText(scenario_.mf, scenario_.mfd, {20261102, 20261102}));
  const auto coupons = OfType(day, "E14");
  ASSERT_EQ(coupons.size(), 2u);
  EXPECT_EQ(At(coupons[0], E14::kCoo), "000123");
  EXPECT_EQ(At(coupons[1], E14::kCoo), "000124");
  EXPECT_EQ(OfType(day, "E15").size(), 5u);
  const std::string e01 = OfType(day, "E01").at(0);
  EXPECT_EQ(At(e01, E01::kFirstCrz) + At(e01, E01::kLastCrz), "000031000031");
  EXPECT_EQ(At(e01, E01::kInitialDate) + At(e01, E01::kFinalDate), "2026110220261102");
  EXPECT_TRUE(HasMovement(scenario_.mfd, {20261031, 20261031}));
  // 20261105 to 20261130 lies after the last coupon, dated 20261104, and reports no movement.
  EXPECT_FALSE(HasMovement(scenario_.mfd, {20261105, 20261130}));
}

// A text of a dump can never break a record in two or forge one.
TEST(CotepeWriter, ControlCharactersInTextsBecomeBlanks) {
  Scenario s = ParseScenario(test::kMinimalScenario);
  // std::get throws std::bad_variant_access if the first document is not a Coupon.
  auto& coupon = std::get<Coupon>(s.mfd.documents[0]);
  // CR, LF and the 0x1A byte must each become a blank. The trailing one is then trimmed away,
  // which leaves "Conserto  E14 forjado".
  coupon.items[0].description = "Conserto\r\nE14 forjado\x1A";
  coupon.buyerName = "Maria\nSouza";
  const auto lines = Lines(BuildCotepeText(s.mf, s.mfd, kNovember));
  const auto items = OfType(lines, "E15");
  ASSERT_EQ(items.size(), 1u);
  // The record keeps its full 267 characters, and the single E14 below shows that no second record
  // was forged from the text.
  EXPECT_EQ(items[0].size(), 267u);
  EXPECT_EQ(Trimmed(At(items[0], E15::kDescription)), "Conserto  E14 forjado");
  EXPECT_EQ(Trimmed(At(OfType(lines, "E14").at(0), E14::kBuyerName)), "Maria Souza");
  EXPECT_EQ(OfType(lines, "E14").size(), 1u);
}

}  // namespace
}  // namespace kvmfd
