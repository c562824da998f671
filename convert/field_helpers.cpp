#include "convert/field_helpers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "base/text.h"
#include "convert/number_text.h"
#include "formats/rps.h"

namespace vizod {

namespace {

// The numbers are right-aligned in this many characters; CPF and CNPJ both end at its last one.
constexpr std::size_t kWorkingWidth = 16;

constexpr std::size_t kImWidth = Width(rps::Header::kIm);

// One set of weights gives both CPF check digits. The second one weighs the first ten digits 11
// down to 2; 11 times the first digit is nothing modulo 11, so the nine weights 10 down to 2 over
// digits 2 to 10 give the same digit.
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

bool IsOneRepeatedDigit(std::string_view number) {
  if (number.empty() || number[0] < '0' || number[0] > '9') return false;
  return number.find_first_not_of(number[0]) == std::string_view::npos;
}

bool IsAlphanumericCnpj(std::string_view number) {
  if (number.size() != 14) return false;
  std::array<int, 14> values{};
  for (std::size_t i = 0; i < number.size(); ++i) {
    const char c = number[i];
    const bool digit = c >= '0' && c <= '9';
    const bool letter = c >= 'A' && c <= 'Z';
    if (!digit && !(letter && i < 12)) return false;
    values[i] = c - '0';
  }
  return CnpjCheckDigitsMatch(values);
}

BuyerNumber ReadBuyerNumber(std::string_view number) {
  BuyerNumber buyer;
  std::string plain;  // without what groups the characters, in upper case
  for (const char c : TrimmedView(number)) {
    if (c == '.' || c == '-' || c == '/' || IsBlank(c)) continue;
    plain += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  const bool digits = !plain.empty() && plain.size() <= 14 &&
                      plain.find_first_not_of("0123456789") == std::string::npos;
  if (TrimmedView(number).empty() ||
      (digits && plain.find_first_not_of('0') == std::string::npos)) {
    return buyer;
  }
  if (!digits) {
    buyer.problem =
        IsAlphanumericCnpj(plain) ? BuyerProblem::kAlphanumeric : BuyerProblem::kInvalid;
    return buyer;
  }
  const int code = ClassifyTaxpayerNumber(plain);
  // The field is zero-filled: a CPF is its last eleven digits.
  const std::string_view significant = code == kTaxpayerCpf && plain.size() > 11
                                           ? std::string_view(plain).substr(plain.size() - 11)
                                           : std::string_view(plain);
  if (code == kTaxpayerInvalid || IsOneRepeatedDigit(significant)) {
    buyer.problem = BuyerProblem::kInvalid;
    return buyer;
  }
  buyer.indicator = code;
  buyer.digits = std::move(plain);
  return buyer;
}

ImField ImForHeader(std::string_view im) {
  ImField field;
  std::string digits;
  bool otherCharacters = false;
  for (const char c : TrimmedView(im)) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c != '.' && c != '-' && c != '/') {
      otherCharacters = true;
    }
  }
  // A text without a digit ("ISENTO") is no registration at all.
  if (digits.empty()) {
    field.problem = ImProblem::kEmpty;
  } else if (otherCharacters) {
    field.problem = ImProblem::kNotDigits;
  } else if (digits.find_first_not_of('0') == std::string::npos) {
    field.problem = ImProblem::kAllZeros;
  } else if (digits.size() - digits.find_first_not_of('0') > kImWidth) {
    field.problem = ImProblem::kTooManyDigits;
  } else {
    // Zeros in front say nothing: "04.789.123-5" is the registration 4789123-5.
    digits.erase(0, digits.find_first_not_of('0'));
    field.digits = std::string(kImWidth - digits.size(), '0') + digits;
  }
  return field;
}

namespace {

bool IsUnprintable(unsigned char c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::string_view PlainFormOf(unsigned char c) {
  switch (c) {
    case 0x80:
      return "EUR";
    case 0x85:
      return "...";
    case 0x91:
    case 0x92:
      return "'";
    case 0x93:
    case 0x94:
      return "\"";
    case 0x95:
    case 0x96:
    case 0x97:
      return "-";
    default:
      return " ";
  }
}

}  // namespace

// Descriptions are read eight bytes at a time.
bool IsPrintableIsoLatin1(std::string_view text) {
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, sizeof word);
    if (MayHoldAnUnprintableByte(word)) return false;
  }
  for (; i < text.size(); ++i) {
    if (IsUnprintable(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::string PrintableIsoLatin1(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!IsUnprintable(c)) {
      printable += text[i];
    } else if (c == '\n') {
      printable += '|';
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      printable += '|';
      ++i;
    } else {
      printable += PlainFormOf(c);
    }
  }
  return printable;
}

}  // namespace vizod
