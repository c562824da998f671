#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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
  std::uint32_t NextWithSameCoo(std::uint32_t row) const {
    return blocks_[row / kBlockRows]->nextSameCoo[row % kBlockRows];
  }

  const Coupon& Row(std::uint32_t row) const {
    return blocks_[row / kBlockRows]->coupons[row % kBlockRows];
  }
  std::size_t Size() const { return size_; }

 private:
  // Rows in blocks of fixed size: growing never copies them, nor needs room for them twice.
  static constexpr std::size_t kBlockRows = 4096;
  struct Block {
    Coupon coupons[kBlockRows];
    std::uint32_t nextSameCoo[kBlockRows];
  };

  // The rows of one COO, found by open addressing with linear probing; `first` is kNoRow in a
  // free slot. The COO itself is read from the first row.
  struct Chain {
    std::uint32_t first = kNoRow;
    std::uint32_t last = kNoRow;
  };

  // A COO of up to six characters packed with its length into one number: no text per key.
  static std::uint64_t Key(std::string_view coo);
  static std::uint64_t Hash(std::uint64_t key);
  std::size_t SlotOf(std::uint64_t key) const;
  void GrowChains();

  std::vector<std::unique_ptr<Block>> blocks_;
  std::size_t size_ = 0;
  std::vector<Chain> chains_;
  std::size_t chainCount_ = 0;
};

// The coupon an E14 record adds. With `discountEnabled` and a coupon that is not cancelled, the
// discount is recorded as value and rate; otherwise the coupon has no discount. Throws
// ConversionError for a subtotal or discount that is no number and FloatError for a value discount
// on a zero subtotal.
Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled);

}  // namespace vizod
