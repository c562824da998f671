#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/growing_array.h"
#include "base/page_memory.h"

namespace vizod {

// A text of at most N characters, kept inside the record so that a table of many coupons needs
// no allocation per column.
template <std::size_t N>
class ShortText {
 public:
  ShortText() = default;
  explicit ShortText(std::string_view text)
      : size_(static_cast<std::uint8_t>(text.copy(chars_.data(), N))) {}
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, N> chars_{};
  std::uint8_t size_ = 0;
};

// One fiscal coupon (E14 record) as the RPS writer needs it. The texts are the record's fields
// as they stand. The discount is kept in both forms, whichever way the printer stated it, already
// read back as the numbers the item shares are computed from.
struct Coupon {
  ShortText<6> coo;
  ShortText<8> issueDate;
  ShortText<14> buyerNumber;
  ShortText<1> cancelFlag;
  double discountRate = 0;        // hundredths of a percent
  long double discountValue = 0;  // centavos
};

// The coupons of one conversion, in file order, with no limit on their number. Several coupons
// may share a COO; a lookup gives every one of them in the order they were added. A row stays
// where it is while the table lives, so references to it stay valid as coupons are added.
class CouponTable {
 public:
  static constexpr std::uint32_t kNoRow = UINT32_MAX;

  CouponTable();
  ~CouponTable();
  CouponTable(const CouponTable&) = delete;
  CouponTable& operator=(const CouponTable&) = delete;

  void Add(const Coupon& coupon);

  // The first row whose COO equals `coo` exactly (case and blanks count), or kNoRow.
  std::uint32_t FirstWithCoo(std::string_view coo) const;
  // The next row after `row` with the same COO, or kNoRow.
  std::uint32_t NextWithSameCoo(std::uint32_t row) const { return nextSameCoo_[row]; }

  const Coupon& Row(std::uint32_t row) const { return coupons_[row]; }
  std::size_t Size() const { return coupons_.size(); }

 private:
  // The rows of one COO, found by open addressing with linear probing. Rows are kept one above
  // their number, so that the zero-filled slots of a new table are free. The COO itself is read
  // from the first row.
  struct Chain {
    std::uint32_t firstPlusOne;
    std::uint32_t lastPlusOne;
  };

  // A COO of up to six characters packed with its length into one number: no text per key.
  static std::uint64_t Key(std::string_view coo);
  static std::uint64_t Hash(std::uint64_t key);
  std::size_t SlotOf(std::uint64_t key) const;
  void GrowChains();
  Chain* Chains() const { return static_cast<Chain*>(chains_.data()); }

  GrowingArray<Coupon> coupons_;
  GrowingArray<std::uint32_t> nextSameCoo_;
  PageBlock chains_;
  std::size_t chainSlots_ = 0;  // a power of two
  std::size_t chainCount_ = 0;
};

// The coupon an E14 record adds. With `discountEnabled` and a coupon that is not cancelled, the
// discount is recorded as value and rate; otherwise the coupon has no discount. Throws
// ConversionError for a subtotal or discount that is no number and FloatError for a value discount
// on a zero subtotal.
Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled);

}  // namespace vizod
