#include "convert/field_helpers.h"

#include <array>
#include <cstddef>

#include "base/text.h"
#include "convert/number_text.h"

namespace vizod {

namespace {

// The numbers are right-aligned in this many characters; CPF and CNPJ both end at its last one.
constexpr std::size_t kWorkingWidth = 16;

// Positions are counted from 1, as in the published rules.
int DigitAt(const std::string& working, std::size_t position) {
  return StrToInt(std::string_view(working).substr(position - 1, 1));
}

template <std::size_t N>
int CheckDigit(const std::string& working, std::size_t firstPosition,
               const std::array<int, N>& weights) {
  int sum = 0;
  for (std::size_t i = 0; i < N; ++i) sum += DigitAt(working, firstPosition + i) * weights[i];
  const int digit = 11 - sum % 11;
  return digit > 9 ? 0 : digit;
}

// Both written check digits are read before comparing, so a number whose last character is no
// digit fails the same way whether or not the digit before it matches.
bool MatchesCheckDigits(const std::string& working, int first, int second) {
  const int writtenFirst = DigitAt(working, 15);
  const int writtenSecond = DigitAt(working, 16);
  return first == writtenFirst && second == writtenSecond;
}

bool PassesCpfTest(const std::string& working) {
  const int first = CheckDigit(working, 6, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2});
  const int second = CheckDigit(working, 7, std::array{10, 9, 8, 7, 6, 5, 4, 3, 2});
  return MatchesCheckDigits(working, first, second);
}

bool PassesCnpjTest(const std::string& working) {
  const int first = CheckDigit(working, 3, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  const int second = CheckDigit(working, 3, std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2});
  return MatchesCheckDigits(working, first, second);
}

}  // namespace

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
  std::string working(number);
  if (working.size() < kWorkingWidth) working.insert(0, kWorkingWidth - working.size(), '0');
  if (working == std::string(kWorkingWidth, '0')) return kTaxpayerNone;
  if (working.compare(2, 3, "000") == 0) {
    if (PassesCpfTest(working)) return kTaxpayerCpf;
    return PassesCnpjTest(working) ? kTaxpayerCnpj : kTaxpayerInvalid;
  }
  return PassesCnpjTest(working) ? kTaxpayerCnpj : kTaxpayerInvalid;
}

}  // namespace vizod
