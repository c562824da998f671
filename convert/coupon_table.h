#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/growing_array.h"
#include "base/page_memory.h"
#include "formats/cotepe.h"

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
// read back as the numbers the item shares are computed from. `printer` tells the printers of one
// file apart (their order among its E01 records).
struct Coupon {
  ShortText<Width(cotepe::E14::kCoo)> coo;
  ShortText<Width(cotepe::E14::kCcf)> ccf;
  ShortText<Width(cotepe::E14::kIssueDate)> issueDate;
  ShortText<Width(cotepe::E14::kBuyerNumber)> buyerNumber;
  ShortText<Width(cotepe::E14::kCancel)> cancelFlag;
  std::uint8_t printer = 0;
  std::uint8_t user = 0;          // the printer's user that issued it
  double discountRate = 0;        // hundredths of a percent
  long double discountValue = 0;  // centavos
};

// The coupons of one conversion, in file order, with no limit on their number, found by printer,
// COO and CCF together: a counter that wrapped within the file repeats a COO, not both. A row
// stays where it is while the table lives, so references to it stay valid as coupons are added.
class CouponTable {
 public:
  static constexpr std::uint32_t kNoRow = UINT32_MAX;

  CouponTable();
  ~CouponTable();
  CouponTable(const CouponTable&) = delete;
  CouponTable& operator=(const CouponTable&) = delete;

  // Adds the coupon; false, and nothing added, when one of the same printer, COO and CCF is
  // already there.
  bool Add(const Coupon& coupon);

  // The row of that printer's coupon with exactly this COO and CCF (case and blanks count), or
  // kNoRow.
  std::uint32_t Find(std::uint8_t printer, std::string_view coo, std::string_view ccf);

  const Coupon& Row(std::uint32_t row) const { return coupons_[row]; }
  std::size_t Size() const { return coupons_.size(); }

 private:
  // COO and CCF of up to six characters, each packed with its length into one number, the
  // printer in the CCF's top byte: no text per key.
  struct Key {
    std::uint64_t coo;
    std::uint64_t ccfAndPrinter;
    bool operator==(const Key&) const = default;
  };
  static Key KeyOf(std::uint8_t printer, std::string_view coo, std::string_view ccf);
  static Key KeyOf(const Coupon& coupon);
  // Seeded per process: a file crafted to make every key meet in one slot cannot know where they
  // land, so the table stays linear whatever the input.
  std::uint64_t Hash(const Key& key) const;
  std::size_t SlotOf(const Key& key, std::uint64_t hash) const;
  void GrowSlots();
  std::uint64_t* Slots() const { return static_cast<std::uint64_t*>(slots_.data()); }

  GrowingArray<Coupon> coupons_;
  // Open addressing with linear probing. A slot holds its row one above its number, so that the
  // zero-filled slots of a new table are free, and above it the hash's top 32 bits: a probe
  // looks at a row only when they match, and the rows stay where they are in memory.
  // While each printer's COOs ascend, no two coupons can share printer, COO and CCF, and the
  // table has no slots: they are made when a COO turns back or a coupon is looked for.
  PageBlock slots_;
  std::size_t slotCount_ = 0;                 // a power of two, or 0
  std::array<std::uint64_t, 256> lastCoo_{};  // each printer's last COO, in an order of texts
  std::uint64_t seed_;
};

// The coupon an E14 record adds. With `discountEnabled` and a coupon that is not cancelled, the
// discount is recorded as value and rate; otherwise the coupon has no discount. Throws
// ConversionError for a subtotal or discount that is no number and FloatError for a value discount
// on a zero subtotal.
Coupon MakeCoupon(std::string_view e14Line, bool discountEnabled);

}  // namespace vizod
