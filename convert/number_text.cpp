#include "convert/number_text.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "base/errors.h"

namespace vizod {

namespace {

// Built by appending: g++ 12 at -O3 misreports the "literal + string" form (-Wrestrict).
std::string Quoted(std::string_view text, std::string_view rest) {
  std::string message(1, '\'');
  message.append(text);
  message += '\'';
  message.append(rest);
  return message;
}

[[noreturn]] void ThrowNotInteger(std::string_view text) {
  throw ConversionError(Quoted(text, " não é um número inteiro válido"));
}

[[noreturn]] void ThrowNotFloat(std::string_view text) {
  throw ConversionError(Quoted(text, " não é um número decimal válido"));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipDigits(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

constexpr int kSignificantDigits = 15;

// Digits with an optional point and exponent, already checked, in full extended precision.
// std::from_chars is not used: some C++ libraries (MinGW's) read a long double through a double
// and lose the digits that extended precision holds. strtold keeps them but reads the C
// library's current decimal point, which is put in place of ours.
// Powers of ten up to the largest that extended precision holds exactly (5^27 < 2^64).
constexpr long double kExactPowersOfTen[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                             1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                             1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                             1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kLargestExactPower = 27;

// The value of checked digits when their significant digits fit 64 bits and the power of ten is
// exact: one multiplication or division of two exact numbers, rounded once to the nearest, gives
// the correctly rounded value that strtold gives. A rate as this program writes it (15
// significant digits) is always such a number.
std::optional<long double> ExactSmallDecimal(std::string_view digits) {
  std::uint64_t significand = 0;
  int significantDigits = 0;
  int exponent = 0;
  std::size_t pos = 0;
  bool afterPoint = false;
  for (; pos < digits.size() && digits[pos] != 'e' && digits[pos] != 'E'; ++pos) {
    if (digits[pos] == '.') {
      afterPoint = true;
      continue;
    }
    const int digit = digits[pos] - '0';
    if (significantDigits > 0 || digit != 0) {
      if (++significantDigits > 19) return std::nullopt;
      significand = significand * 10 + static_cast<unsigned>(digit);
    }
    if (afterPoint) --exponent;
  }
  if (pos < digits.size()) {
    bool negative = false;
    if (digits[++pos] == '+' || digits[pos] == '-') negative = digits[pos++] == '-';
    int stated = 0;
    for (; pos < digits.size(); ++pos) {
      if (stated > 1000) return std::nullopt;
      stated = stated * 10 + (digits[pos] - '0');
    }
    exponent += negative ? -stated : stated;
  }
  if (significand == 0) return 0.0L;
  if (exponent < -kLargestExactPower || exponent > kLargestExactPower) return std::nullopt;
  const auto value = static_cast<long double>(significand);
  return exponent >= 0 ? value * kExactPowersOfTen[exponent] : value / kExactPowersOfTen[-exponent];
}

std::optional<long double> ParseUnsignedDecimal(std::string_view digits) {
  if (const auto exact = ExactSmallDecimal(digits)) return exact;
  const std::string_view point = std::localeconv()->decimal_point;
  std::string local;
  for (char c : digits) {
    if (c == '.')
      local.append(point);
    else
      local += c;
  }
  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(local.c_str(), &end);
  // Out of range, too large or too small, is refused as from_chars would refuse it.
  if (end != local.c_str() + local.size() || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

namespace {

// The whole-number grammar of StrToInt, for a magnitude of at most `positiveLimit` (one more when
// negative).
std::int64_t ParseWholeNumber(std::string_view text, std::uint64_t positiveLimit) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  unsigned base = 10;
  if (pos < text.size() && text[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  if (pos == text.size()) ThrowNotInteger(text);
  // Accumulated as a magnitude so that the most negative value is accepted; checked before each
  // step, so that it never wraps.
  const std::uint64_t limit = negative ? positiveLimit + 1 : positiveLimit;
  std::uint64_t magnitude = 0;
  const auto append = [&](std::uint64_t digitValue, std::uint64_t scale) {
    if (magnitude > (limit - digitValue) / scale) ThrowNotInteger(text);
    magnitude = magnitude * scale + digitValue;
  };
  if (base == 10) {
    for (std::uint32_t eight = 0;
         pos + 8 <= text.size() && ReadEightDigits(text.data() + pos, eight); pos += 8) {
      append(eight, 100'000'000);
    }
    for (; pos < text.size(); ++pos) {
      const unsigned digit = static_cast<unsigned char>(text[pos]) - unsigned{'0'};
      if (digit > 9) ThrowNotInteger(text);
      append(digit, 10);
    }
  } else {
    for (; pos < text.size(); ++pos) {
      const int digit = HexValue(text[pos]);
      if (digit < 0) ThrowNotInteger(text);
      append(static_cast<std::uint64_t>(digit), 16);
    }
  }
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  return static_cast<std::int32_t>(ParseWholeNumber(text, INT32_MAX));
}

std::int64_t StrToInt64(std::string_view text) {
  return ParseWholeNumber(text, INT64_MAX);
}

long double StrToFloat(std::string_view text) {
  // Plain digits, the usual amount, read as the general path below would read them.
  if (std::int64_t plain = 0; ReadDigits(text, plain)) return static_cast<long double>(plain);
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  const std::string_view body = text.substr(begin, end - begin);

  // Checked here rather than left to the C library, which also takes "inf", "nan" and hex floats.
  std::size_t pos = 0;
  bool negative = false;
  if (pos < body.size() && (body[pos] == '+' || body[pos] == '-')) {
    negative = body[pos] == '-';
    ++pos;
  }
  const std::size_t mantissaBegin = pos;
  // The integer digits' value, which counts only when they are all there is and at most 18.
  std::uint64_t whole = 0;
  for (std::uint32_t eight = 0; pos + 8 <= body.size() && ReadEightDigits(body.data() + pos, eight);
       pos += 8) {
    whole = whole * 100'000'000 + eight;
  }
  for (; pos < body.size() && IsDigit(body[pos]); ++pos) whole = whole * 10 + (body[pos] - '0');
  std::size_t digitCount = pos - mantissaBegin;
  std::size_t afterDigits = pos;
  if (pos < body.size() && body[pos] == '.') {
    afterDigits = SkipDigits(body, pos + 1);
    digitCount += afterDigits - (pos + 1);
    pos = afterDigits;
  }
  if (digitCount == 0) ThrowNotFloat(text);
  if (pos < body.size() && (body[pos] == 'e' || body[pos] == 'E')) {
    std::size_t exponentPos = pos + 1;
    if (exponentPos < body.size() && (body[exponentPos] == '+' || body[exponentPos] == '-')) {
      ++exponentPos;
    }
    const std::size_t exponentEnd = SkipDigits(body, exponentPos);
    if (exponentEnd == exponentPos) ThrowNotFloat(text);
    pos = exponentEnd;
  }
  if (pos != body.size()) ThrowNotFloat(text);

  // Whole numbers of up to 18 digits, the usual amounts, are exact without the general parser.
  if (pos == digitCount + mantissaBegin && digitCount <= 18) {
    return negative ? -static_cast<long double>(whole) : static_cast<long double>(whole);
  }
  const auto value = ParseUnsignedDecimal(body.substr(mantissaBegin));
  if (!value) ThrowNotFloat(text);
  return negative ? -*value : *value;
}

std::string FloatToStr(long double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // d.dddddddddddddde[+-]x, correctly rounded to 15 significant digits.
  // A value that a double holds exactly (a rate always is one) has the same digits either way,
  // and the double's conversion is many times faster than the extended one.
  char buffer[64];
  const auto asDouble = static_cast<double>(value);
  const auto result = static_cast<long double>(asDouble) == value
                          ? std::to_chars(buffer, buffer + sizeof buffer, asDouble,
                                          std::chars_format::scientific, kSignificantDigits - 1)
                          : std::to_chars(buffer, buffer + sizeof buffer, value,
                                          std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = scientific.find('e');
  const bool negative = scientific.front() == '-';
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (IsDigit(c)) digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());

  // Built by appending: g++ 12 at -O3 misreports the "literal + string" form (-Wrestrict).
  std::string text = negative ? "-" : "";
  if (exponent >= kSignificantDigits || exponent < -4) {
    text += digits.front();
    if (digits.size() > 1) {
      text += '.';
      text.append(digits, 1);
    }
    text += 'E';
    text += std::to_string(exponent);
  } else if (exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
  } else {
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits) {
      text += digits;
      text.append(integerDigits - digits.size(), '0');
    } else {
      text.append(digits, 0, integerDigits);
      text += '.';
      text.append(digits, integerDigits);
    }
  }
  return text;
}

}  // namespace vizod
