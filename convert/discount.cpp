/*
 * Turns a coupon's discount, stated as a value in centavos or a rate in hundredths of a percent,
 * into both forms as decimal text, and gives each item's share. Fields are read with StrToFloat,
 * worked in long double and narrowed once by HeldAsDouble, which throws FloatError on an infinite
 * result.
 */
#include "convert/discount.h"

#include <charconv>
#include <cmath>

#include "base/errors.h"
#include "convert/number_text.h"

namespace vizod {

namespace {

// The arithmetic is done in extended precision and only then held as a double: the last digits
// of every rate and share depend on that order.
double HeldAsDouble(long double value) {
  const auto held = static_cast<double>(value);
  if (std::isinf(held)) throw FloatError("Floating point overflow");
  return held;
}

std::string WholeNumberText(double whole) {
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, whole + 0.0, std::chars_format::fixed, 0);
  return std::string(buffer, result.ptr);
}

}  // namespace

CouponDiscount ValueDiscount(std::string_view subtotalField, std::string_view discountField) {
  const long double subtotal = StrToFloat(subtotalField);
  const long double discount = StrToFloat(discountField);
  if (subtotal == 0) {
    throw FloatError(
        "Desconto em valor num cupom de subtotal zero: o desconto não pode ser "
        "repartido entre os itens");
  }
  // Example: subtotal 20000 and discount 500 give rate 250, written "250".
  const double rate = HeldAsDouble(discount / subtotal * 10000.0L);
  return {std::string(discountField), FloatToStr(rate)};
}

CouponDiscount PercentDiscount(std::string_view subtotalField, std::string_view discountField) {
  const long double subtotal = StrToFloat(subtotalField);
  const long double discount = StrToFloat(discountField);
  const double value = HeldAsDouble(discount * subtotal / 10000.0L);
  // Example: rate 250 on subtotal 1999 gives 49.975, truncated to "49".
  return {WholeNumberText(std::trunc(value)), std::string(discountField)};
}

double ItemShare(long double netTotal, double rate) {
  return HeldAsDouble(TruncateTowardZero(netTotal * rate / 10000.0L));
}

}  // namespace vizod
