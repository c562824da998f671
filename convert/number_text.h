#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vizod {

// The value of the eight characters at `chars` when all are decimal digits; false otherwise.
// Amounts and numbers in the files are long runs of digits, read eight at a time.
inline bool ReadEightDigits(const char* chars, std::uint32_t& value) {
  static_assert(std::endian::native == std::endian::little, "the first character is the low byte");
  std::uint64_t word;
  std::memcpy(&word, chars, sizeof word);
  // A digit is 0x30 to 0x39: its high half is 3, and adding 6 leaves it 3.
  constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0ULL;
  if ((word & kHighHalves) != 0x3030303030303030ULL ||
      ((word + 0x0606060606060606ULL) & kHighHalves) != 0x3030303030303030ULL) {
    return false;
  }
  word -= 0x3030303030303030ULL;
  // Pairs, then quadruples, then the eight digits, each step in one multiplication.
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFULL;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFULL;
  word = (word * 10000 + (word >> 32)) & 0x00000000FFFFFFFFULL;
  value = static_cast<std::uint32_t>(word);
  return true;
}

// The value of a text made of decimal digits only, at most 18 of them: false for anything else
// (an empty text, blanks, a sign, a point).
inline bool ReadDigits(std::string_view text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  std::int64_t total = 0;
  std::size_t pos = 0;
  for (std::uint32_t eight = 0; pos + 8 <= text.size(); pos += 8) {
    if (!ReadEightDigits(text.data() + pos, eight)) return false;
    total = total * 100'000'000 + eight;
  }
  for (; pos < text.size(); ++pos) {
    const unsigned digit = static_cast<unsigned char>(text[pos]) - unsigned{'0'};
    if (digit > 9) return false;
    total = total * 10 + digit;
  }
  value = total;
  return true;
}

constexpr std::uint64_t PowerOfTen(std::size_t exponent) {
  std::uint64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

// The value of the N decimal digits at `chars` (N from 1 to 16); false when one is no digit. A
// field of fixed width is read in at most two runs of eight.
template <std::size_t N>
bool ReadFixedDigits(const char* chars, std::int64_t& value) {
  static_assert(N >= 1 && N <= 16);
  if constexpr (N < 8) {
    std::int64_t total = 0;
    for (std::size_t i = 0; i < N; ++i) {
      const unsigned digit = static_cast<unsigned char>(chars[i]) - unsigned{'0'};
      if (digit > 9) return false;
      total = total * 10 + digit;
    }
    value = total;
  } else {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    if (!ReadEightDigits(chars, high) || !ReadEightDigits(chars + N - 8, low)) return false;
    // The runs overlap by 16 - N digits; the last N - 8 digits of `low` are the rest.
    constexpr std::uint64_t kRest = PowerOfTen(N - 8);
    value = static_cast<std::int64_t>(high * kRest + low % kRest);
  }
  return true;
}

// The whole part of a value of magnitude below 2^52, toward zero. A conversion from extended
// precision switches the x87 rounding mode twice a call; the double nearest the value lies at
// most one whole number past it, never short of it, so the double's truncation corrected by one
// gives the same number.
inline std::int64_t WholePartBelow2To52(long double value) {
  auto whole = static_cast<std::int64_t>(static_cast<double>(value));
  if (value >= 0 && static_cast<long double>(whole) > value) --whole;
  if (value < 0 && static_cast<long double>(whole) < value) ++whole;
  return whole;
}

// std::trunc of an extended-precision value, without its change of rounding mode where it can.
inline long double TruncateTowardZero(long double value) {
  if (!(value > -0x1p52L && value < 0x1p52L)) return std::trunc(value);  // NaN and infinities too
  const std::int64_t whole = WholePartBelow2To52(value);
  // Between -1 and 0 the result is -0, as std::trunc gives it.
  return whole == 0 ? std::copysign(0.0L, value) : static_cast<long double>(whole);
}

// Whole number: leading blanks, an optional sign, then decimal digits or hexadecimal digits after
// "$" or "0x"; the value must fit a signed 32-bit integer. Anything else throws ConversionError
// "'<text>' não é um número inteiro válido".
std::int32_t StrToInt(std::string_view text);
// The same for a signed 64-bit integer: money is counted in centavos, and R$ 21,5 million is
// already beyond 32 bits.
std::int64_t StrToInt64(std::string_view text);

// Decimal number: blanks around it, an optional sign, digits with an optional "." and an optional
// exponent. The result is in extended precision. Anything else throws ConversionError
// "'<text>' não é um número decimal válido". The separator is always "." so that a number
// this program wrote reads back the same whatever the machine's regional settings.
long double StrToFloat(std::string_view text);

// Shortest text for the value rounded to 15 significant digits: fixed notation for magnitudes
// from 1E-4 up to 15 integer digits, otherwise "1.5E20" / "1E-5" style; "." as the separator.
std::string FloatToStr(long double value);

}  // namespace vizod
