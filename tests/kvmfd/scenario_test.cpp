#include "kvmfd/scenario.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

std::vector<Coupon> Coupons(const Scenario& s) {
  std::vector<Coupon> coupons;
  for (const auto& d : s.mfd.documents)
    if (const auto* c = std::get_if<Coupon>(&d)) coupons.push_back(*c);
  return coupons;
}

// The fixture's coupons as a printer totals them: item values truncated, percentage discounts
// truncated to centavos, cancelled items out of the subtotal.
TEST(Scenario, CouponsAreNumberedAndTotalledLikeThePrinter) {
  const Scenario s = ParseScenario(test::ReadFile(test::DataFile("small.scn")));
  struct Expected {
    uint32_t coo, ccf;
    uint64_t subtotal;
    char discountType;
    uint64_t discount, netTotal;
    bool cancelled;
    std::string buyer;
  };
  const std::vector<Expected> expected = {
      {120, 95, 250, 'V', 0, 250, false, ""},
      {123, 96, 3000, 'V', 100, 2900, false, "52998224725"},
      {124, 97, 1200, 'P', 1000, 1080, false, "11444777000161"},
      {126, 98, 1100, 'V', 90, 1020, false, ""},
      {127, 99, 1000, 'P', 500, 950, true, "52998224725"},
      {128, 100, 5700, 'V', 0, 5700, false, ""},
      {130, 101, 25, 'V', 0, 25, false, ""},
  };
  const auto coupons = Coupons(s);
  ASSERT_EQ(coupons.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& c = coupons[k];
    const auto& e = expected[k];
    EXPECT_EQ(c.coo, e.coo) << k;
    EXPECT_EQ(c.ccf, e.ccf) << k;
    EXPECT_EQ(c.subtotal, e.subtotal) << k;
    EXPECT_EQ(c.discountType, e.discountType) << k;
    EXPECT_EQ(c.discount, e.discount) << k;
    EXPECT_EQ(c.netTotal, e.netTotal) << k;
    EXPECT_EQ(c.cancelled, e.cancelled) << k;
    EXPECT_EQ(c.buyerNumber, e.buyer) << k;
  }
  // Items: the cancelled one keeps its value; the partly cancelled one loses the cancelled part.
  const auto& cancelledItem = coupons[3].items[1];
  EXPECT_EQ(cancelledItem.cancel, 'S');
  EXPECT_EQ(cancelledItem.netTotal, 600u);
  const auto& partial = coupons[5].items[0];
  EXPECT_EQ(partial.cancel, 'P');
  EXPECT_EQ(partial.quantity, 1250u);
  EXPECT_EQ(partial.quantityDecimals, 3);
  EXPECT_EQ(partial.cancelledQuantity, 250u);
  EXPECT_EQ(partial.cancelledAmount, 300u);
  EXPECT_EQ(partial.netTotal, 1200u);
  // Descriptions keep their Windows-1252 bytes.
  EXPECT_EQ(coupons[1].items[0].description, "Encaderna\xE7\xE3o espiral");
}

TEST(Scenario, ZReductionsAddUpTheirDay) {
  const Scenario s = ParseScenario(test::ReadFile(test::DataFile("small.scn")));
  std::vector<ZReduction> zs;
  for (const auto& d : s.mfd.documents)
    if (const auto* z = std::get_if<ZReduction>(&d)) zs.push_back(*z);
  ASSERT_EQ(zs.size(), 3u);
  const ZReduction& z = zs[2];
  EXPECT_EQ(z.crz, 32u);
  EXPECT_EQ(z.coo, 129u);
  EXPECT_EQ(z.movementDate, 20261104u);
  // Every value registered, the cancelled item and coupon and the surcharge among them.
  EXPECT_EQ(z.grossSales, 8710u);
  // The 0,90 discount of the 3rd is shared by the services (40 and 50 centavos, the last one
  // taking what truncation left); the cancelled coupon of the 3rd goes whole to Can-S.
  const std::vector<std::pair<std::string, uint64_t>> totals = {
      {"01S0500", 4960}, {"01T1800", 1200}, {"AS", 10},  {"Can-S", 1600},
      {"Can-T", 300},    {"DS", 90},        {"IS1", 550}};
  ASSERT_EQ(z.totalisers.size(), totals.size());
  for (std::size_t k = 0; k < totals.size(); ++k) {
    EXPECT_EQ(z.totalisers[k].code, totals[k].first);
    EXPECT_EQ(z.totalisers[k].amount, totals[k].second) << totals[k].first;
  }
}

// The printer's books balance: each Z's gross sales are its totalisers added up, over a month
// of every kind of coupon.
TEST(Scenario, EveryZAccountsForItsGrossSales) {
  const Scenario s =
      ParseScenario(test::ReadFile(std::string(VIZOD_SAMPLES) + "/printer/SAMPLE.scn"));
  int count = 0;
  for (const auto& d : s.mfd.documents) {
    const auto* z = std::get_if<ZReduction>(&d);
    if (z == nullptr) continue;
    ++count;
    uint64_t sum = 0;
    for (const auto& t : z->totalisers) sum += t.amount;
    EXPECT_EQ(sum, z->grossSales) << "CRZ " << z->crz;
  }
  EXPECT_GT(count, 20);
}

// A Z line may state values of its own: a printer whose books disagree with its coupons.
TEST(Scenario, AZMayStateItsOwnFigures) {
  const Scenario s = ParseScenario(
      "printer | serial=KV1\nuser | 1 | im=123\ncurrent-user | 1\n"
      "coupon | 2026-11-02 09:00:00\nitem | 01 | Copia | 4 | UN | 0,25 | 01S0500\nend\n"
      "z | 2026-11-02 | 2026-11-02 20:00:00 | 01S0500=1,01 | gross=9,99\n");
  const auto& z = std::get<ZReduction>(s.mfd.documents.back());
  EXPECT_EQ(z.grossSales, 999u);
  ASSERT_EQ(z.totalisers.size(), 1u);
  EXPECT_EQ(z.totalisers[0].amount, 101u);
}

// Each mistake is reported with the line it stands on.
TEST(Scenario, MistakesNameTheirLine) {
  const std::string head =
      "printer | serial=KV01\n"
      "user | 1 | cnpj=11222333000181 | im=1\n"
      "current-user | 1\n";
  const std::string item = "item | 1 | Conserto | 1 | UN | 10,00 | 01S0500\n";
  struct Case {
    std::string text;
    int line;
  };
  const std::vector<Case> cases = {
      {"printer | serial=KV01\nuser | 1\nfrobnicate\n", 3},
      {head + item, 4},
      {head + "coupon | 2026-11-02 10:00:00\n" + item, 5},
      {head + "coupon | 2026-11-31 10:00:00\n", 4},
      {head + "coupon | 2026-11-02 25:00:00\n", 4},
      {head + "coupon | 2026-11-02 10:00:00 | buyer=529.982.247-25\n", 4},
      {head + "coupon | 2026-11-02 10:00:00\nitem | 1 | X | 1 | UN | 10,0055 | 01S0500\n", 5},
      {head + "coupon | 2026-11-02 10:00:00\nitem | 1 | X | 1 | UN | 10,00\n", 5},
      {head +
           "coupon | 2026-11-02 10:00:00\nitem | 1 | X | 1 | UN | 1,00 | 01S0500 | discount=2,00\n",
       5},
      {head + "coupon | 2026-11-02 10:00:00\n" + item + "discount | 10,01\nend\n", 4},
      {head + "coupon | 2026-11-02 10:00:00\n" + item + "discount | 100,01%\n", 6},
      {head + "coupon | 2026-11-02 10:00:00\n" + item + "payment | Dinheiro | 9,99\nend\n", 4},
      {head +
           "coupon | 2026-11-02 10:00:00\nitem | 1 | X | 1 | UN | 1,00 | 01S0500 | cancel\nend\n",
       4},
      {head + "coupon | 2026-11-02 10:00:00\nend\n", 4},
      {head + "coupon | 2026-11-02 10:00:00\n" + item + "end\ncoupon | 2026-11-02 09:00:00\n", 7},
      {head + "coupon | 2026-11-02 10:00:00\n" + item + "z | 2026-11-02 | 2026-11-02 22:00:00\n",
       6},
      {head + "document | XX | 2026-11-02 10:00:00\n", 4},
      {head + "user | 2 | colour=blue\n", 4},
      {"printer | serial=KV01\nuser | 1\ncurrent-user | 2\n", 3},
  };
  for (const auto& c : cases) {
    try {
      ParseScenario(c.text);
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const vizod::UserError& e) {
      EXPECT_NE(std::string(e.what()).find("linha " + std::to_string(c.line) + ":"),
                std::string::npos)
          << e.what() << "\n"
          << c.text;
    }
  }
}

}  // namespace
}  // namespace kvmfd
