#include "convert/field_helpers.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "base/text.h"
#include "convert/number_text.h"

namespace vizod {

namespace {

// The numbers are right-aligned in this many characters; CPF and CNPJ both end at its last one.
constexpr std::size_t kWorkingWidth = 16;

constexpr std::array kCpfWeights{10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array kCnpjFirstWeights{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array kCnpjSecondWeights{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};

// The check digit of the digit values that begin at `digits`, one a weight.
template <std::size_t N>
int Mod11CheckDigit(const int* digits, const std::array<int, N>& weights) {
  int sum = 0;
  for (std::size_t i = 0; i < N; ++i) sum += digits[i] * weights[i];
  const int digit = 11 - sum % 11;
  return digit > 9 ? 0 : digit;
}

// Positions are counted from 1, as in the published rules.
int DigitAt(std::string_view working, std::size_t position) {
  const char c = working[position - 1];
  if (c >= '0' && c <= '9') return c - '0';
  return StrToInt(working.substr(position - 1, 1));  // refuses it, by name
}

// Every character that a test reads is read, in order, before any comparison: a number whose
// last character is no digit fails the same way whether or not the digits before it match.
template <std::size_t N>
std::array<int, N> DigitsFrom(std::string_view working, std::size_t firstPosition) {
  std::array<int, N> digits{};
  for (std::size_t i = 0; i < N; ++i) digits[i] = DigitAt(working, firstPosition + i);
  return digits;
}

bool PassesCpfTest(std::string_view working) {
  return CpfCheckDigitsMatch(DigitsFrom<11>(working, 6));
}

bool PassesCnpjTest(std::string_view working) {
  return CnpjCheckDigitsMatch(DigitsFrom<14>(working, 3));
}

}  // namespace

bool CpfCheckDigitsMatch(const std::array<int, 11>& digits) {
  return Mod11CheckDigit(digits.data(), kCpfWeights) == digits[9] &&
         Mod11CheckDigit(digits.data() + 1, kCpfWeights) == digits[10];
}

bool CnpjCheckDigitsMatch(const std::array<int, 14>& digits) {
  return Mod11CheckDigit(digits.data(), kCnpjFirstWeights) == digits[12] &&
         Mod11CheckDigit(digits.data(), kCnpjSecondWeights) == digits[13];
}

std::string ZeroPadLeft(std::string_view text, int width) {
  std::string trimmed = Trim(text);
  const auto length = static_cast<long long>(trimmed.size());
  if (width > length) trimmed.insert(0, static_cast<std::size_t>(width - length), '0');
  return trimmed;
}

std::string DigitsOnly(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

int ClassifyTaxpayerNumber(std::string_view number) {
  // Padded in place: a buyer's number is classified for every coupon.
  std::array<char, kWorkingWidth> padded;
  std::string_view working = number;
  if (number.size() < kWorkingWidth) {
    const std::size_t zeros = kWorkingWidth - number.size();
    std::fill_n(padded.begin(), zeros, '0');
    number.copy(padded.data() + zeros, number.size());
    working = std::string_view(padded.data(), padded.size());
  }
  if (working.size() == kWorkingWidth && working.find_first_not_of('0') == std::string_view::npos) {
    return kTaxpayerNone;
  }
  if (working.compare(2, 3, "000") == 0) {
    if (PassesCpfTest(working)) return kTaxpayerCpf;
    return PassesCnpjTest(working) ? kTaxpayerCnpj : kTaxpayerInvalid;
  }
  return PassesCnpjTest(working) ? kTaxpayerCnpj : kTaxpayerInvalid;
}

}  // namespace vizod
