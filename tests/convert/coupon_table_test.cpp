#include "convert/coupon_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vizod {
namespace {

Coupon CouponOf(std::uint8_t printer, const std::string& coo, const std::string& ccf) {
  Coupon coupon;
  coupon.printer = printer;
  coupon.coo = decltype(coupon.coo)(coo);
  coupon.ccf = decltype(coupon.ccf)(ccf);
  return coupon;
}

// The table takes ascending COOs without its slots and makes them when a COO turns back or a
// coupon is looked for: either way every key is found, and a repeated one refused.
TEST(CouponTable, FindsEveryKeyAndRefusesARepeatedOneInAnyOrder) {
  CouponTable table;
  EXPECT_TRUE(table.Add(CouponOf(0, "999998", "000001")));
  EXPECT_TRUE(table.Add(CouponOf(1, "000005", "000001")));  // another printer's own order
  EXPECT_TRUE(table.Add(CouponOf(0, "999999", "000002")));
  EXPECT_TRUE(table.Add(CouponOf(0, "000001", "000003")));  // the counter wrapped
  EXPECT_FALSE(table.Add(CouponOf(0, "999998", "000001")));
  EXPECT_TRUE(table.Add(CouponOf(0, "999998", "000004")));  // the same COO, another CCF
  EXPECT_FALSE(table.Add(CouponOf(1, "000005", "000001")));
  EXPECT_EQ(table.Size(), 5u);
  EXPECT_EQ(table.Find(0, "999999", "000002"), 2u);
  EXPECT_EQ(table.Find(1, "000005", "000001"), 1u);
  EXPECT_EQ(table.Find(0, "999998", "000004"), 4u);
  EXPECT_EQ(table.Find(2, "000005", "000001"), CouponTable::kNoRow);

  CouponTable ascending;
  for (int i = 1; i <= 3000; ++i) {
    ASSERT_TRUE(ascending.Add(CouponOf(0, std::to_string(100000 + i), "000001")));
  }
  EXPECT_EQ(ascending.Find(0, "101500", "000001"), 1499u);
  EXPECT_EQ(ascending.Find(0, "101500", "000002"), CouponTable::kNoRow);
  EXPECT_FALSE(ascending.Add(CouponOf(0, "100007", "000001")));
  EXPECT_TRUE(ascending.Add(CouponOf(0, "103001", "000001")));
  EXPECT_EQ(ascending.Find(0, "103001", "000001"), 3000u);
}

}  // namespace
}  // namespace vizod
