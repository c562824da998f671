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

namespace {

constexpr std::uint64_t kRowBits = 0xFFFF'FFFF;

std::uint64_t Fingerprint(std::uint64_t hash) {
  return hash & ~kRowBits;
}

}  // namespace

std::size_t CouponTable::SlotOf(const Key& key, std::uint64_t hash) const {
  const std::size_t mask = slotCount_ - 1;
  const std::uint64_t* slots = Slots();
  const std::uint64_t fingerprint = Fingerprint(hash);
  for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots[i];
    if (slot == 0) return i;
    if (Fingerprint(slot) == fingerprint && KeyOf(Row((slot & kRowBits) - 1)) == key) return i;
  }
}

// The rows are read in their order, where the slots they had are scattered.
void CouponTable::GrowSlots() {
  slotCount_ = slotCount_ == 0 ? 1024 : slotCount_ * 2;
  while ((coupons_.size() + 1) * 10 > slotCount_ * 7) slotCount_ *= 2;
  slots_ = PageBlock(slotCount_ * sizeof(std::uint64_t));
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t row = 0; row < coupons_.size(); ++row) {
    const std::uint64_t hash = Hash(KeyOf(coupons_[row]));
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (Slots()[i] != 0) i = (i + 1) & mask;
    Slots()[i] = Fingerprint(hash) | (row + 1);
  }
}

bool CouponTable::Add(const Coupon& coupon) {
  if (coupons_.size() >= kNoRow - 1) throw UserError("Cupons demais no arquivo COTEPE");
  const Key key = KeyOf(coupon);
  if (slotCount_ == 0) {
    // The packed text with its first byte highest: a different text gives a different number.
    const std::uint64_t order = __builtin_bswap64(key.coo);
    std::uint64_t& last = lastCoo_[coupon.printer];
    if (order > last) {
      last = order;
      coupons_.push_back(coupon);
      return true;
    }
  }
  if ((coupons_.size() + 1) * 10 > slotCount_ * 7) GrowSlots();
  const std::uint64_t hash = Hash(key);
  std::uint64_t& slot = Slots()[SlotOf(key, hash)];
  if (slot != 0) return false;
  const auto row = static_cast<std::uint32_t>(coupons_.size());
  coupons_.push_back(coupon);
  slot = Fingerprint(hash) | (row + 1);
  return true;
}

std::uint32_t CouponTable::Find(std::uint8_t printer, std::string_view coo, std::string_view ccf) {
  if (coo.size() > 6 || ccf.size() > 6 || coupons_.size() == 0) return kNoRow;
  if (slotCount_ == 0) GrowSlots();
  const Key key = KeyOf(printer, coo, ccf);
  // A slot holds its row plus one, so that 0 marks it free: a free slot's 0 - 1 wraps, as the
  // unsigned arithmetic defines, to kNoRow (UINT32_MAX) once cut to 32 bits, and no test is
  // needed.
  return static_cast<std::uint32_t>((Slots()[SlotOf(key, Hash(key))] & kRowBits) - 1);
}

namespace {

// A discount of zero on a subtotal that is a number (not zero, for a value discount) is no
// discount: most coupons have none, and the texts of its value and rate would read back as zero.
bool IsNoDiscount(std::string_view subtotal, std::string_view discount, bool valueDiscount) {
  using cotepe::E14;
  std::int64_t subtotalValue = 0;
  std::int64_t discountValue = 0;
  return subtotal.size() == Width(E14::kSubtotal) &&
         ReadFixedDigits<Width(E14::kSubtotal)>(subtotal.data(), subtotalValue) &&
         discount.size() == Width(E14::kDiscount) &&
         ReadFixedDigits<Width(E14::kDiscount)>(discount.data(), discountValue) &&
         discountValue == 0 && (!valueDiscount || subtotalValue != 0);
}

}  // namespace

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
    const bool valueDiscount = Get(e14Line, E14::kDiscountType) == "V";
    if (IsNoDiscount(subtotal, discount, valueDiscount)) return coupon;
    const CouponDiscount recorded =
        valueDiscount ? ValueDiscount(subtotal, discount) : PercentDiscount(subtotal, discount);
    // Read back exactly as the texts would be read at each item.
    coupon.discountRate = static_cast<double>(StrToFloat(recorded.rate));
    coupon.discountValue = StrToFloat(recorded.value);
  }
  return coupon;
}

}  // namespace vizod
