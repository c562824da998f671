#include "convert/coupon_table.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>

#include "base/errors.h"
#include "convert/discount.h"
#include "convert/number_text.h"
#include "formats/cotepe.h"

namespace vizod {

namespace {

std::uint64_t PackShortText(std::string_view text) {
  std::uint64_t packed = text.size();
  if (text.size() == 6) {  // nearly every COO and CCF: its bytes moved in one piece
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data(), 6);
    return packed | bytes << 8;
  }
  for (std::size_t i = 0; i < text.size() && i < 6; ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * (i + 1));
  }
  return packed;
}

// A bijection that spreads every bit of its input over every bit of its result.
std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ h >> 33;
}

std::uint64_t ProcessSeed() {
  static const std::uint64_t seed = [] {
    std::uint64_t value =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
      std::random_device device;
      value ^= std::uint64_t{device()} << 32 | device();
    } catch (const std::exception&) {
      // The clock alone still keeps the slots from being known in advance.
    }
    return Mix(value ^ reinterpret_cast<std::uintptr_t>(&value));
  }();
  return seed;
}

}  // namespace

CouponTable::CouponTable() : seed_(ProcessSeed()) {}
CouponTable::~CouponTable() = default;

CouponTable::Key CouponTable::KeyOf(std::uint8_t printer, std::string_view coo,
                                    std::string_view ccf) {
  return Key{PackShortText(coo), PackShortText(ccf) | std::uint64_t{printer} << 56};
}

CouponTable::Key CouponTable::KeyOf(const Coupon& coupon) {
  return KeyOf(coupon.printer, coupon.coo.view(), coupon.ccf.view());
}

std::uint64_t CouponTable::Hash(const Key& key) const {
  return Mix(Mix(key.coo ^ seed_) ^ key.ccfAndPrinter);
}

std::size_t CouponTable::SlotOf(const Key& key) const {
  const std::size_t mask = slotCount_ - 1;
  const std::uint32_t* slots = Slots();
  for (std::size_t i = static_cast<std::size_t>(Hash(key)) & mask;; i = (i + 1) & mask) {
    const std::uint32_t rowPlusOne = slots[i];
    if (rowPlusOne == 0 || KeyOf(Row(rowPlusOne - 1)) == key) return i;
  }
}

void CouponTable::GrowSlots() {
  PageBlock old = std::move(slots_);
  const std::size_t oldCount = slotCount_;
  slotCount_ = oldCount == 0 ? 1024 : oldCount * 2;
  slots_ = PageBlock(slotCount_ * sizeof(std::uint32_t));
  const auto* oldSlots = static_cast<const std::uint32_t*>(old.data());
  for (std::size_t i = 0; i < oldCount; ++i) {
    if (oldSlots[i] != 0) Slots()[SlotOf(KeyOf(Row(oldSlots[i] - 1)))] = oldSlots[i];
  }
}

bool CouponTable::Add(const Coupon& coupon) {
  if (coupons_.size() >= kNoRow - 1) throw UserError("Cupons demais no arquivo COTEPE");
  if ((coupons_.size() + 1) * 10 > slotCount_ * 7) GrowSlots();
  std::uint32_t& slot = Slots()[SlotOf(KeyOf(coupon))];
  if (slot != 0) return false;
  const auto row = static_cast<std::uint32_t>(coupons_.size());
  coupons_.push_back(coupon);
  slot = row + 1;
  return true;
}

std::uint32_t CouponTable::Find(std::uint8_t printer, std::string_view coo,
                                std::string_view ccf) const {
  if (coo.size() > 6 || ccf.size() > 6 || slotCount_ == 0) return kNoRow;
  // A slot holds its row plus one, so that 0 marks it free: a free slot's 0 - 1 wraps, as the
  // unsigned arithmetic defines, to kNoRow (UINT32_MAX), and no test is needed.
  return Slots()[SlotOf(KeyOf(printer, coo, ccf))] - 1;
}

Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled) {
  Coupon coupon;
  using cotepe::E14;
  coupon.coo = decltype(coupon.coo)(Get(e14Line, E14::kCoo));
  coupon.ccf = decltype(coupon.ccf)(Get(e14Line, E14::kCcf));
  coupon.issueDate = decltype(coupon.issueDate)(Get(e14Line, E14::kIssueDate));
  coupon.buyerNumber = decltype(coupon.buyerNumber)(Get(e14Line, E14::kBuyerNumber));
  coupon.cancelFlag = decltype(coupon.cancelFlag)(Get(e14Line, E14::kCancel));
  if (coupon.cancelFlag.view() == "N" && discountEnabled) {
    const std::string_view subtotal = Get(e14Line, E14::kSubtotal);
    const std::string_view discount = Get(e14Line, E14::kDiscount);
    const CouponDiscount recorded = Get(e14Line, E14::kDiscountType) == "V"
                                        ? ValueDiscount(subtotal, discount)
                                        : PercentDiscount(subtotal, discount);
    // Read back exactly as the texts would be read at each item.
    coupon.discountRate = static_cast<double>(StrToFloat(recorded.rate));
    coupon.discountValue = StrToFloat(recorded.value);
  }
  return coupon;
}

}  // namespace vizod
