// The bundled sample printer: its dumps match its scenario and hold what the sample promises.
#include <gtest/gtest.h>

#include <set>

#include "kvmfd/cotepe_writer.h"
#include "kvmfd/scenario.h"
#include "tests/kvmfd/test_support.h"

namespace kvmfd {
namespace {

// Builds paths into the bundled sample printer's folder under the VIZOD_SAMPLES root.
std::string Sample(const std::string& name) {
  return std::string(VIZOD_SAMPLES) + "/printer/" + name;
}

// True only when an 11-digit (CPF) or 14-digit (CNPJ) number carries valid mod-11 check digits in
// its last two places; any other length fails.
bool CheckDigitsHold(const std::string& number) {
  // Each check digit weighs the first count digits from firstWeight downward. The CNPJ form wraps
  // from 2 back to 9, so its first check digit uses weights 5,4,3,2,9,8,...,2.
  auto digit = [&](std::size_t count, int firstWeight, bool cnpj) {
    int sum = 0, weight = firstWeight;
    for (std::size_t k = 0; k < count; ++k) {
      sum += (number[k] - '0') * weight;
      weight = cnpj && weight == 2 ? 9 : weight - 1;
    }
    // Remainders 0 and 1 give digit 0; any other remainder r gives 11 minus r, so r = 9 gives 2.
    const int r = sum % 11;
    return r < 2 ? 0 : 11 - r;
  };
  if (number.size() == 11)
    return digit(9, 10, false) == number[9] - '0' && digit(10, 11, false) == number[10] - '0';
  if (number.size() == 14)
    return digit(12, 5, true) == number[12] - '0' && digit(13, 6, true) == number[13] - '0';
  return false;
}

TEST(SamplePrinter, DumpsAreSignedAndMatchTheScenario) {
  const Scenario s = ParseScenario(test::ReadFile(Sample("SAMPLE.scn")));
  const Dump mf = ReadDumpFile(Sample("SAMPLE.MF"));
  const Dump mfd = ReadDumpFile(Sample("SAMPLE.MFD"));
  // Both dumps must have decoded to their kind before they are dereferenced below.
  ASSERT_TRUE(mf.mf && mfd.mfd);
  // Comparing the re-encoded bodies ties the bundled files to the current SAMPLE.scn.
  EXPECT_EQ(EncodeDump(*mf.mf), EncodeDump(s.mf)) << "rebuild the dumps from SAMPLE.scn";
  EXPECT_EQ(EncodeDump(*mfd.mfd), EncodeDump(s.mfd)) << "rebuild the dumps from SAMPLE.scn";
}

TEST(SamplePrinter, NovemberHoldsABusyShopsVariety) {
  const Scenario s = ParseScenario(test::ReadFile(Sample("SAMPLE.scn")));
  const User* user = s.mf.FindUser(s.mf.currentUser);
  ASSERT_NE(user, nullptr);
  EXPECT_NE(user->im.find_first_of("0123456789"), std::string::npos);

  const Period november{20261101, 20261130};
  int coupons = 0, valueDiscounts = 0, percentDiscounts = 0, cancelledCoupons = 0,
      cancelledItems = 0, partlyCancelled = 0, cpf = 0, cnpj = 0, anonymous = 0, services = 0,
      goods = 0, accented = 0;
  for (const auto& d : s.mfd.documents) {
    const auto* c = std::get_if<Coupon>(&d);
    if (c == nullptr || !november.Contains(c->date)) continue;
    ++coupons;
    // Only coupons that carry a discount count here: 'V' is counted as a value discount and any
    // other type as a percentage.
    if (c->discount > 0) ++(c->discountType == 'V' ? valueDiscounts : percentDiscounts);
    cancelledCoupons += c->cancelled;
    if (c->buyerNumber.empty()) {
      ++anonymous;
    } else {
      EXPECT_TRUE(CheckDigitsHold(c->buyerNumber)) << c->buyerNumber;
      ++(c->buyerNumber.size() == 11 ? cpf : cnpj);
    }
    for (const auto& i : c->items) {
      // Booleans add as 0 or 1. 'S' marks a wholly cancelled item and 'P' a partly cancelled one.
      cancelledItems += i.cancel == 'S';
      partlyCancelled += i.cancel == 'P';
      ++(IsServiceTotaliser(i.totaliser) ? services : goods);
      // Windows-1252 places accented Latin letters at 0xC0 and above, for example ç at 0xE7.
      for (unsigned char ch : i.description) accented += ch >= 0xC0;
    }
  }
  EXPECT_GT(coupons, 1001);
  // Every variety must turn up at least once in November.
  for (int count : {valueDiscounts, percentDiscounts, cancelledCoupons, cancelledItems,
                    partlyCancelled, cpf, cnpj, anonymous, services, goods, accented})
    EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace kvmfd
