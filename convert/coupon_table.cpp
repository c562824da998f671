#include "convert/coupon_table.h"

#include "base/errors.h"
#include "convert/cotepe_reader.h"
#include "convert/discount.h"
#include "convert/number_text.h"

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

std::uint64_t CouponTable::Key(std::string_view coo) {
  std::uint64_t key = coo.size();
  for (std::size_t i = 0; i < coo.size() && i < 6; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(coo[i])} << (8 * (i + 1));
  }
  return key;
}

void CouponTable::Add(const Coupon& coupon) {
  if (rows_.size() >= kNoRow) throw UserError("Cupons demais no arquivo COTEPE");
  const auto row = static_cast<std::uint32_t>(rows_.size());
  rows_.push_back(coupon);
  nextSameCoo_.push_back(kNoRow);
  const auto [chain, added] = byCoo_.try_emplace(Key(coupon.coo.view()), Chain{row, row});
  if (!added) {
    nextSameCoo_[chain->second.last] = row;
    chain->second.last = row;
  }
}

std::uint32_t CouponTable::FirstWithCoo(std::string_view coo) const {
  if (coo.size() > 6) return kNoRow;
  const auto found = byCoo_.find(Key(coo));
  return found == byCoo_.end() ? kNoRow : found->second.first;
}

Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled) {
  Coupon coupon;
  coupon.coo = ShortText<6>(Field(e14Line, kCooPos, kCooWidth));
  coupon.issueDate = ShortText<8>(Field(e14Line, kIssueDatePos, kIssueDateWidth));
  coupon.buyerNumber = ShortText<14>(Field(e14Line, kBuyerPos, kBuyerWidth));
  coupon.cancelFlag = ShortText<1>(Field(e14Line, kCancelPos, 1));
  if (coupon.cancelFlag.view() == "N" && discountEnabled) {
    const std::string_view subtotal = Field(e14Line, kSubtotalPos, kSubtotalWidth);
    const std::string_view discount = Field(e14Line, kDiscountPos, kDiscountWidth);
    const CouponDiscount recorded = Field(e14Line, kDiscountTypePos, 1) == "V"
                                        ? ValueDiscount(subtotal, discount)
                                        : PercentDiscount(subtotal, discount);
    // Read back exactly as the texts would be read at each item.
    coupon.discountRate = static_cast<double>(StrToFloat(recorded.rate));
    coupon.discountValue = StrToFloat(recorded.value);
  }
  return coupon;
}

}  // namespace vizod
