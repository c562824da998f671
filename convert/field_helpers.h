#pragma once

#include <array>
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

}  // namespace vizod
