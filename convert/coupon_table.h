#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vizod {

// One fiscal coupon (E14 record) as the RPS writer needs it. All columns are text.
struct CouponRow {
  std::string coo;            // six characters as they stand
  std::string discountValue;  // centavos; "00000000" when no discount applies
  std::string discountRate;   // hundredths of a percent; "0" when no discount applies
  std::string buyerNumber;    // fourteen characters as they stand
  std::string issueDate;      // eight characters as they stand
  std::string cancelFlag;     // one character
};

// The coupons of one conversion, in file order, with no limit on their number. Several coupons
// may share a COO; a lookup gives every one of them in the order they were added.
class CouponTable {
 public:
  void Add(CouponRow row);

  // Indexes of the rows whose COO equals `coo` exactly (case and blanks count), in row order;
  // empty when there is none.
  const std::vector<std::size_t>& Find(std::string_view coo) const;

  const CouponRow& Row(std::size_t index) const { return rows_[index]; }
  std::size_t Size() const { return rows_.size(); }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };

  std::vector<CouponRow> rows_;
  std::unordered_map<std::string, std::vector<std::size_t>, TextHash, std::equal_to<>> byCoo_;
};

// The row an E14 record adds. With `discountEnabled` and a coupon that is not cancelled, the
// discount is recorded as value and rate; otherwise the row gets the no-discount values. Throws
// ConversionError for a subtotal or discount that is no number and FloatError for a value discount
// on a zero subtotal.
CouponRow MakeCouponRow(std::string_view e14Line, bool discountEnabled);

}  // namespace vizod
