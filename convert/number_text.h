#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vizod {

// The value of the eight characters at `chars` when all are decimal digits; false otherwise.
// Amounts and numbers in the files are long runs of digits, read eight at a time.
bool ReadEightDigits(const char* chars, std::uint32_t& value);

// Whole number: leading blanks, an optional sign, then decimal digits or hexadecimal digits after
// "$" or "0x"; the value must fit a signed 32-bit integer. Anything else throws ConversionError
// "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Decimal number: blanks around it, an optional sign, digits with an optional "." and an optional
// exponent. The result is in extended precision. Anything else throws ConversionError
// "'<text>' is not a valid floating point value". The separator is always "." so that a number
// this program wrote reads back the same whatever the machine's regional settings.
long double StrToFloat(std::string_view text);

// Shortest text for the value rounded to 15 significant digits: fixed notation for magnitudes
// from 1E-4 up to 15 integer digits, otherwise "1.5E20" / "1E-5" style; "." as the separator.
std::string FloatToStr(long double value);

}  // namespace vizod
