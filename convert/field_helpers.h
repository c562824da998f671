#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vizod {

// The trimmed text with "0" in front until it is `width` long; never shortens it.
std::string ZeroPadLeft(std::string_view text, int width);

// The decimal digits of the text, in their order.
std::string DigitsOnly(std::string_view text);

// What the RPS buyer-number indicator says about an already trimmed buyer number.
enum TaxpayerCode : int {
  kTaxpayerInvalid = 0,
  kTaxpayerCpf = 1,
  kTaxpayerCnpj = 2,
  kTaxpayerNone = 3,
};

// Whether the last two of a CPF's eleven digit values, or of a CNPJ's fourteen, are the check
// digits that the federal rules (weighted sums, modulo 11) give for the digits before them.
bool CpfCheckDigitsMatch(const std::array<int, 11>& digits);
bool CnpjCheckDigitsMatch(const std::array<int, 14>& digits);

// Classifies by the federal check-digit rules. Throws ConversionError when a character that a
// test reads is not a decimal digit.
int ClassifyTaxpayerNumber(std::string_view number);

// A number made of one digit repeated, such as 11111111111: its check digits pass, yet it names
// nobody.
bool IsOneRepeatedDigit(std::string_view number);

// A CNPJ of the alphanumeric form (from July 2026): twelve characters 0-9 or A-Z, then two check
// digits, each character valued at its code minus 48 under the usual weights. Holds for the
// all-digit form too.
bool IsAlphanumericCnpj(std::string_view number);

// Whether one of the eight bytes of `word` is below 32, from 127 to 159: no printable ISO-8859-1
// character. Such a byte and only such a byte has bits 5 and 6 clear, or is 127.
inline bool MayHoldAnUnprintableByte(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  const auto hasZero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  return hasZero(word & (kOnes * 0x60)) || hasZero(word ^ (kOnes * 0x7F));
}

// A buyer's CPF or CNPJ as a coupon holds it, read for the RPS line: grouped by ".", "-", "/" or
// blanks, in any case. What is no valid CPF or numeric CNPJ in any of those forms goes out as
// "not informed" (indicator 3), and `problem` says why; zeros alone are no number at all.
enum class BuyerProblem { kNone, kInvalid, kAlphanumeric };
struct BuyerNumber {
  int indicator = kTaxpayerNone;  // kTaxpayerCpf, kTaxpayerCnpj or kTaxpayerNone
  std::string digits;             // the number's digits, for a CPF or a CNPJ
  BuyerProblem problem = BuyerProblem::kNone;
};
BuyerNumber ReadBuyerNumber(std::string_view number);

// Whether every byte is a printable ISO-8859-1 character: no control byte, and none of 0x80-0x9F,
// where Windows-1252 has characters that ISO-8859-1 lacks.
bool IsPrintableIsoLatin1(std::string_view text);

// The Windows-1252 text as printable ISO-8859-1, the batch file's character set: a line break
// (CR LF or LF) becomes "|", as the prefeitura asks, other control bytes a blank; dashes and
// bullets "-", curly quotes the straight ones, the ellipsis "...", the euro "EUR", the other
// characters that ISO-8859-1 lacks a blank.
std::string PrintableIsoLatin1(std::string_view text);

// The provider's municipal registration as the header's 8-digit field holds it.
enum class ImProblem { kNone, kEmpty, kNotDigits, kTooManyDigits, kAllZeros };
struct ImField {
  ImProblem problem = ImProblem::kNone;
  std::string digits;  // 8 digits, zero-filled on the left, when there is no problem
};
// An IM is digits grouped by ".", "-" or "/" (blanks at both ends are ignored), at most 8 of them
// once the zeros in front are taken out, and not all zeros.
ImField ImForHeader(std::string_view im);

}  // namespace vizod
