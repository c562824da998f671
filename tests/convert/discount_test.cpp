/*
 * Tests coupon discounts. A value discount keeps its amount and derives a rate in hundredths of a
 * percent of the subtotal. A percentage discount derives an amount, truncated toward zero, from
 * its rate. ItemShare applies a rate to one item's value and truncates the result.
 */
#include "convert/discount.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"

namespace vizod {
namespace {

TEST(CouponDiscountTest, ValueAndRateTexts) {
  struct Case {
    const char* name;
    bool valueDiscount;
    std::string subtotal;
    std::string discount;
    std::string expectedValue;
    std::string expectedRate;
  };
  // Worked: 100 off 3000 gives 100/3000*10000 = 333.333…; 1000 of 3000 gives 3000*1000/10000 =
  // 300; 1001*333/10000 = 33.33 becomes 33; 1*-1/10000 = -0.0001 becomes 0.
  const Case cases[] = {
      {"1,00 off 30,00", true, "00000000003000", "0000000000100", "0000000000100",
       "333.333333333333"},
      {"3,00 off 30,00", true, "00000000003000", "0000000000300", "0000000000300", "1000"},
      {"10,00 % of 30,00", false, "00000000003000", "0000000001000", "300", "0000000001000"},
      {"3,33 % of 10,01 truncates", false, "00000000001001", "0000000000333", "33",
       "0000000000333"},
      {"negative share truncates to 0", false, "00000000000001", "-000000000001", "0",
       "-000000000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CouponDiscount got = c.valueDiscount ? ValueDiscount(c.subtotal, c.discount)
                                               : PercentDiscount(c.subtotal, c.discount);
    EXPECT_EQ(got.value, c.expectedValue);
    EXPECT_EQ(got.rate, c.expectedRate);
  }
}

// A zero subtotal makes the rate a division by zero, reported as FloatError even when the discount
// is zero too.
TEST(CouponDiscountTest, ValueDiscountOnZeroSubtotalFails) {
  EXPECT_THROW(ValueDiscount("00000000000000", "0000000000100"), FloatError);
  EXPECT_THROW(ValueDiscount("00000000000000", "0000000000000"), FloatError);
}

TEST(ItemShareTest, ExtendedPrecisionThenTruncation) {
  const double rate = 333.333333333333;
  // 750*333.333333333333/10000 falls just below 25, so truncation gives 24 rather than 25.
  EXPECT_EQ(ItemShare(750, rate), 24.0);  // 24.99999999999997
  EXPECT_EQ(ItemShare(1000, rate), 33.0);
  EXPECT_EQ(ItemShare(1000, 1000), 100.0);
}

}  // namespace
}  // namespace vizod
