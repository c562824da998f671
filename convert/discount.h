#pragma once

#include <string>
#include <string_view>

namespace vizod {

// A coupon's discount as the coupon table keeps it: the value in centavos and the rate in
// hundredths of a percent, both as decimal text, whichever of the two the printer stated.
struct CouponDiscount {
  std::string value;
  std::string rate;
};

inline const CouponDiscount kNoDiscount{"00000000", "0"};

// A value discount: the rate is discount / subtotal * 10000, rounded to 15 significant digits.
// The value keeps the discount field as it stands. Throws FloatError when the subtotal is zero.
CouponDiscount ValueDiscount(std::string_view subtotalField, std::string_view discountField);

// A percentage discount (hundredths of a percent): the value is discount * subtotal / 10000
// truncated to whole centavos. The rate keeps the discount field as it stands.
CouponDiscount PercentDiscount(std::string_view subtotalField, std::string_view discountField);

// An item's part of its coupon's discount: netTotal * rate / 10000 truncated toward zero.
double ItemShare(long double netTotal, double rate);

}  // namespace vizod
