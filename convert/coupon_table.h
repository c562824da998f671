#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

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
// may share a COO; a lookup gives every one of them in the order they were added.
class CouponTable {
 public:
  static constexpr std::uint32_t kNoRow = UINT32_MAX;

  void Add(const Coupon& coupon);

  // The first row whose COO equals `coo` exactly (case and blanks count), or kNoRow.
  std::uint32_t FirstWithCoo(std::string_view coo) const;
  // The next row after `row` with the same COO, or kNoRow.
  std::uint32_t NextWithSameCoo(std::uint32_t row) const { return nextSameCoo_[row]; }

  const Coupon& Row(std::uint32_t row) const { return rows_[row]; }
  std::size_t Size() const { return rows_.size(); }

 private:
  struct Chain {
    std::uint32_t first;
    std::uint32_t last;
  };

  // A COO of up to six characters packed with its length into one number: no text per key.
  static std::uint64_t Key(std::string_view coo);

  std::vector<Coupon> rows_;
  std::vector<std::uint32_t> nextSameCoo_;
  std::unordered_map<std::uint64_t, Chain> byCoo_;
};

// The coupon an E14 record adds. With `discountEnabled` and a coupon that is not cancelled, the
// discount is recorded as value and rate; otherwise the coupon has no discount. Throws
// ConversionError for a subtotal or discount that is no number and FloatError for a value discount
// on a zero subtotal.
Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled);

}  // namespace vizod
