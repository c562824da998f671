#include "convert/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/errors.h"

namespace vizod {
namespace {

TEST(StrToIntTest, AcceptedForms) {
  struct Case {
    std::string text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"00000000001000", 1000},
      {"   42", 42},
      {"+7", 7},
      {"-0000123", -123},
      {"$1F", 31},
      {"0x1f", 31},
      {"0XFF", 255},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$7FFFFFFF", 2147483647},
      {"00000002147483647", 2147483647},
      {"-0000000002147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.expected) << c.text;
}

TEST(StrToIntTest, RejectedFormsNameTheText) {
  const std::string cases[] = {"",
                               " ",
                               "12 ",
                               "1.5",
                               "1e3",
                               "$",
                               "0x",
                               "12a",
                               "2147483648",
                               "-2147483649",
                               "$80000000",
                               "\t5",
                               "- 5",
                               "00000000000A",
                               "99999999999999",
                               "0000000002147483648",
                               "1234567/"};
  for (const std::string& text : cases) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "'" << text << "' was accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), "'" + text + "' não é um número inteiro válido");
    }
  }
}

// Money in centavos goes beyond 32 bits; the same grammar holds up to the 64-bit limits.
TEST(StrToInt64Test, ReadsTheWholeSignedRange) {
  struct Case {
    std::string text;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"00002199999978", 2199999978},     {"+0002199999978", 2199999978},
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"$7FFFFFFFFFFFFFFF", INT64_MAX},   {"-0x10", -16},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToInt64(c.text), c.expected) << c.text;
  for (const std::string text : {"9223372036854775808", "-9223372036854775809", "$8000000000000000",
                                 "99999999999999999999", "12a"}) {
    EXPECT_THROW(StrToInt64(text), ConversionError) << text;
  }
}

// Every byte in every place of a run of eight digits: only '0' to '9' keep it a number.
TEST(ReadEightDigitsTest, TakesDigitsOnly) {
  for (std::size_t place = 0; place < 8; ++place) {
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = "12345678";
      text[place] = static_cast<char>(byte);
      std::uint32_t value = 0;
      const bool digit = byte >= '0' && byte <= '9';
      ASSERT_EQ(ReadEightDigits(text.data(), value), digit) << place << " " << byte;
      if (digit) {
        ASSERT_EQ(value, static_cast<std::uint32_t>(std::stoul(text))) << text;
      }
    }
  }
  std::uint32_t value = 0;
  ASSERT_TRUE(ReadEightDigits("99999999", value));
  EXPECT_EQ(value, 99999999u);
  ASSERT_TRUE(ReadEightDigits("00000000", value));
  EXPECT_EQ(value, 0u);
}

TEST(StrToFloatTest, AcceptedForms) {
  struct Case {
    std::string text;
    long double expected;
  };
  const Case cases[] = {
      {"0000000003000", 3000.0L},
      {"  12.5  ", 12.5L},
      {"-0.25", -0.25L},
      {"+3", 3.0L},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"1E-5", 1e-5L},
      {"2.5e+3", 2500.0L},
      {"00000000", 0.0L},
      {"999999999999999999", 999999999999999999.0L},  // the most digits read without rounding
      {"-12345678901234567890123", -12345678901234567890123.0L},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToFloat(c.text), c.expected) << c.text;
}

TEST(StrToFloatTest, ReadsRateInExtendedPrecision) {
  // The rate of a value discount is read back into extended precision before it is held as a
  // double; the digits beyond a double's must be there.
  EXPECT_EQ(StrToFloat("333.333333333333"), 333.333333333333L);
  EXPECT_NE(StrToFloat("0.1"), static_cast<long double>(0.1));
}

// Every decimal form is read to the same extended-precision value as the C library reads it:
// rates as this program writes them, and decimals of many lengths and exponents.
TEST(StrToFloatTest, ReadsEveryDecimalAsTheCLibraryDoes) {
  std::mt19937_64 random(20261215);
  std::vector<std::string> texts = {"0.0",
                                    "000.000e5",
                                    "1e27",
                                    "1e28",
                                    "1e-27",
                                    "1e-28",
                                    "9999999999999999999.5",
                                    "18446744073709551615",
                                    "0.00000000000000000000000000001",
                                    "123456789012345678901"};
  for (int i = 0; i < 20000; ++i) {
    const double rate =
        std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
    texts.push_back(FloatToStr(rate));
    // Appended piece by piece: g++ 12 misreports an insert into the text (-Wrestrict).
    const std::string digits = std::to_string(random() % 100000000000000000ULL);
    const std::size_t point = random() % (digits.size() + 1);
    std::string decimal(digits, 0, point);
    decimal += '.';
    decimal.append(digits, point);
    decimal += 'e';
    decimal += std::to_string(static_cast<int>(random() % 70) - 35);
    texts.push_back(decimal);
  }
  for (const std::string& text : texts) {
    const long double expected = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(StrToFloat(text), expected) << text;
  }
}

// The same whole number as std::trunc, sign of zero included, for values just off whole numbers,
// values a double cannot hold, and the edges of the fast way.
TEST(TruncateTowardZeroTest, AgreesWithTrunc) {
  std::mt19937_64 random(15122026);
  std::vector<long double> values = {0.0L,
                                     -0.0L,
                                     0.5L,
                                     -0.5L,
                                     0x1p52L,
                                     -0x1p52L,
                                     0x1p52L - 0.5L,
                                     -(0x1p52L - 0.5L),
                                     0x1p63L,
                                     1e300L,
                                     -1e300L,
                                     3.0L - 0x1p-62L,
                                     -3.0L + 0x1p-62L,
                                     0x1p-70L,
                                     -0x1p-70L};
  for (int i = 0; i < 100000; ++i) {
    const auto whole =
        static_cast<long double>(static_cast<std::int64_t>(random() >> (12 + i % 50)));
    const long double off =
        std::ldexp(static_cast<long double>(random() % 1000), -static_cast<int>(random() % 70));
    for (const long double sign : {1.0L, -1.0L}) {
      values.push_back(sign * (whole + off));
      values.push_back(sign * (whole - off));
    }
  }
  for (const long double value : values) {
    const long double expected = std::trunc(value);
    const long double got = TruncateTowardZero(value);
    ASSERT_TRUE(got == expected && std::signbit(got) == std::signbit(expected))
        << static_cast<double>(value) << " gave " << static_cast<double>(got);
  }
}

TEST(StrToFloatTest, RejectedFormsNameTheText) {
  const std::string cases[] = {"",    "   ",   ".",   "1,5", "1e",     "e5",  "inf",
                               "nan", "0x1p3", "1 2", "--1", "1e5000", "ABC", "12.5\t"};
  for (const std::string& text : cases) {
    try {
      StrToFloat(text);
      ADD_FAILURE() << "'" << text << "' was accepted";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), "'" + text + "' não é um número decimal válido");
    }
  }
}

TEST(FloatToStrTest, ShortestFormWithFifteenSignificantDigits) {
  struct Case {
    long double value;
    std::string expected;
  };
  const Case cases[] = {
      {0.0L, "0"},
      {1000.0L, "1000"},
      {static_cast<double>(100.0L / 3000.0L * 10000.0L), "333.333333333333"},
      {static_cast<double>(2.0L / 3.0L), "0.666666666666667"},
      {-2.5L, "-2.5"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {0.000012345L, "1.2345E-5"},
      {100000000000000.0L, "100000000000000"},
      {1000000000000000.0L, "1E15"},
      {999999999999999.9L, "1E15"},  // rounding to 15 digits carries into a 16th
      {1.5e20L, "1.5E20"},
      {0.1L, "0.1"},
      // Exact halves round to the even digit, whether a double holds the value or not.
      {1234567890123455.0L, "1.23456789012346E15"},
      {1234567890123445.0L, "1.23456789012344E15"},
      {12345678901234450000.5L, "1.23456789012344E19"},
      {1e4000L, "1E4000"},  // beyond a double
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected);
}

// The program's window sets the user's regional settings; a decimal comma there must not reach
// the rate texts. Runs where such a locale is installed.
TEST(FloatToStrTest, RegionalDecimalCommaChangesNothing) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "pt_BR.UTF-8") == nullptr &&
      std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma installed";
  }
  const std::string text = FloatToStr(static_cast<double>(100.0L / 3000.0L * 10000.0L));
  const long double back = StrToFloat("333.333333333333");
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(text, "333.333333333333");
  EXPECT_EQ(back, 333.333333333333L);
}

}  // namespace
}  // namespace vizod
