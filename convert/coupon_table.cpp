#include "convert/coupon_table.h"

#include <cstring>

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
  if (coo.size() == 6) {  // nearly every COO: its bytes moved in one piece (little-endian)
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, coo.data(), 6);
    return key | bytes << 8;
  }
  for (std::size_t i = 0; i < coo.size() && i < 6; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(coo[i])} << (8 * (i + 1));
  }
  return key;
}

CouponTable::CouponTable() = default;
CouponTable::~CouponTable() = default;

// COOs are nearly always six digits counting up: their number as the hash puts neighbouring
// coupons in neighbouring slots, with no collision among them. Other COOs are mixed.
std::uint64_t CouponTable::Hash(std::uint64_t key) {
  // "00" and the six characters make eight digits to read at once.
  const std::uint64_t eight = (key >> 8) << 16 | 0x3030;
  char chars[8];
  std::memcpy(chars, &eight, sizeof chars);
  std::uint32_t number = 0;
  if ((key & 0xFF) == 6 && ReadEightDigits(chars, number)) return number;
  std::uint64_t h = key ^ key >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ h >> 33;
}

std::size_t CouponTable::SlotOf(std::uint64_t key) const {
  const std::size_t mask = chainSlots_ - 1;
  const Chain* chains = Chains();
  for (std::size_t i = static_cast<std::size_t>(Hash(key)) & mask;; i = (i + 1) & mask) {
    const std::uint32_t firstPlusOne = chains[i].firstPlusOne;
    if (firstPlusOne == 0 || Key(Row(firstPlusOne - 1).coo.view()) == key) return i;
  }
}

void CouponTable::GrowChains() {
  PageBlock old = std::move(chains_);
  const std::size_t oldSlots = chainSlots_;
  chainSlots_ = oldSlots == 0 ? 1024 : oldSlots * 2;
  chains_ = PageBlock(chainSlots_ * sizeof(Chain));
  const auto* oldChains = static_cast<const Chain*>(old.data());
  for (std::size_t i = 0; i < oldSlots; ++i) {
    const Chain& chain = oldChains[i];
    if (chain.firstPlusOne != 0) {
      Chains()[SlotOf(Key(Row(chain.firstPlusOne - 1).coo.view()))] = chain;
    }
  }
}

void CouponTable::Add(const Coupon& coupon) {
  if (coupons_.size() >= kNoRow) throw UserError("Cupons demais no arquivo COTEPE");
  const auto row = static_cast<std::uint32_t>(coupons_.size());
  coupons_.push_back(coupon);
  nextSameCoo_.push_back(kNoRow);

  if ((chainCount_ + 1) * 10 > chainSlots_ * 7) GrowChains();
  const std::uint64_t key = Key(coupon.coo.view());
  Chain& chain = Chains()[SlotOf(key)];
  if (chain.firstPlusOne == 0) {
    chain = Chain{row + 1, row + 1};
    ++chainCount_;
  } else {
    nextSameCoo_[chain.lastPlusOne - 1] = row;
    chain.lastPlusOne = row + 1;
  }
}

std::uint32_t CouponTable::FirstWithCoo(std::string_view coo) const {
  if (coo.size() > 6 || chainSlots_ == 0) return kNoRow;
  return Chains()[SlotOf(Key(coo))].firstPlusOne - 1;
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
