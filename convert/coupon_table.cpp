#include "convert/coupon_table.h"

#include "convert/cotepe_reader.h"
#include "convert/discount.h"

namespace vizod {

namespace {

// E14 positions (1-based) and widths.
constexpr std::size_t kCooPos = 53, kCooWidth = 6;
constexpr std::size_t kIssueDatePos = 59, kIssueDateWidth = 8;
constexpr std::size_t kSubtotalPos = 67, kSubtotalWidth = 14;
constexpr std::size_t kDiscountPos = 81, kDiscountWidth = 13;
constexpr std::size_t kDiscountTypePos = 94;
constexpr std::size_t kCancelPos = 123;
constexpr std::size_t kBuyerPos = 178, kBuyerWidth = 14;

}  // namespace

void CouponTable::Add(CouponRow row) {
  const std::size_t index = rows_.size();
  auto found = byCoo_.find(std::string_view(row.coo));
  if (found == byCoo_.end()) found = byCoo_.emplace(row.coo, std::vector<std::size_t>{}).first;
  found->second.push_back(index);
  rows_.push_back(std::move(row));
}

const std::vector<std::size_t>& CouponTable::Find(std::string_view coo) const {
  static const std::vector<std::size_t> kNone;
  const auto found = byCoo_.find(coo);
  return found == byCoo_.end() ? kNone : found->second;
}

CouponRow MakeCouponRow(std::string_view e14Line, bool discountEnabled) {
  CouponRow row{std::string(Field(e14Line, kCooPos, kCooWidth)),
                kNoDiscount.value,
                kNoDiscount.rate,
                std::string(Field(e14Line, kBuyerPos, kBuyerWidth)),
                std::string(Field(e14Line, kIssueDatePos, kIssueDateWidth)),
                std::string(Field(e14Line, kCancelPos, 1))};
  if (row.cancelFlag == "N" && discountEnabled) {
    const std::string_view subtotal = Field(e14Line, kSubtotalPos, kSubtotalWidth);
    const std::string_view discount = Field(e14Line, kDiscountPos, kDiscountWidth);
    const CouponDiscount recorded = Field(e14Line, kDiscountTypePos, 1) == "V"
                                        ? ValueDiscount(subtotal, discount)
                                        : PercentDiscount(subtotal, discount);
    row.discountValue = recorded.value;
    row.discountRate = recorded.rate;
  }
  return row;
}

}  // namespace vizod
