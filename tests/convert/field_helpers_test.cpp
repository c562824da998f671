#include "convert/field_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"

namespace vizod {
namespace {

TEST(ZeroPadLeftTest, Cases) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  const Case cases[] = {
      {"", 4, "0000"},       {" 7 ", 4, "0007"},
      {"12345", 4, "12345"}, {" ab ", 0, "ab"},
      {" ab ", -3, "ab"},    {"ab", 4, "00ab"},
      {"1 2", 5, "001 2"},   {"\t123\r", 14, "00000000000123"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZeroPadLeft(c.text, c.width), c.expected) << c.text;
}

TEST(DigitsOnlyTest, KeepsAsciiDigitsOnly) {
  EXPECT_EQ(DigitsOnly("12.345.678/0001-90"), "12345678000190");
  EXPECT_EQ(DigitsOnly("IM sem número"), "");
  EXPECT_EQ(DigitsOnly("\xB9\xB2"
                       "4 x 5"),
            "45");  // superscript one and two are no digits
}

TEST(ClassifyTaxpayerNumberTest, Cases) {
  struct Case {
    std::string number;
    int expected;
  };
  const Case cases[] = {
      {"", kTaxpayerNone},
      {"0", kTaxpayerNone},
      {"00000000000000", kTaxpayerNone},
      {"00000000000000000", kTaxpayerCpf},  // 17 zeros escape the all-zero rule
      {"11144477735", kTaxpayerCpf},
      {"00011144477735", kTaxpayerCpf},
      {"11144477736", kTaxpayerInvalid},  // CPF with its last digit altered
      {"11144470026", kTaxpayerCnpj},     // fails as a CPF but passes as a CNPJ
      {"11111111111", kTaxpayerCpf},      // repeated digits are not rejected
      {"11222333000181", kTaxpayerCnpj},
      {"11222333000191", kTaxpayerInvalid},  // first check digit altered
      {"11222333000182", kTaxpayerInvalid},  // second check digit altered
      {"00012345000165", kTaxpayerCnpj},     // leading zeros, last eleven fail as a CPF
      {"00000000000191", kTaxpayerCpf},      // leading zeros, last eleven pass as a CPF
      {"X11222333000181", kTaxpayerCnpj},    // characters 1 and 2 are never read
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyTaxpayerNumber(c.number), c.expected) << c.number;
}

TEST(ClassifyTaxpayerNumberTest, FormattedNumberFailsNamingTheCharacter) {
  struct Case {
    std::string number;
    std::string message;
  };
  const Case cases[] = {
      {"111.444.777-35", "'.' não é um número inteiro válido"},
      {"11.222.333/0001-81", "'.' não é um número inteiro válido"},
      {"1114447 735", "' ' não é um número inteiro válido"},
      {"A1222333000181", "'A' não é um número inteiro válido"},
      // The last check digit is read even when the one before it already differs.
      {"1234567891X", "'X' não é um número inteiro válido"},
      {"1234567890124X", "'X' não é um número inteiro válido"},
  };
  for (const Case& c : cases) {
    try {
      ClassifyTaxpayerNumber(c.number);
      ADD_FAILURE() << c.number << " was classified";
    } catch (const ConversionError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(TaxpayerNumberFormsTest, RepeatedDigitsAndAlphanumericCnpj) {
  struct Case {
    std::string number;
    bool repeated;
    bool alphanumericCnpj;
  };
  const Case cases[] = {
      {"11111111111", true, false},     {"00000000000000", true, true},
      {"11144477735", false, false},    {"11222333000181", false, true},  // the digit form too
      {"12ABC34501DE35", false, true},  {"12ABC34501DE36", false, false},
      {"12abc34501de35", false, false}, {"12ABC34501DEA5", false, false},  // letters only first
      {"12ABC34501DE3", false, false},  {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(IsOneRepeatedDigit(c.number), c.repeated);
    EXPECT_EQ(IsAlphanumericCnpj(c.number), c.alphanumericCnpj);
  }
}

// A buyer's number as a shop's coupon holds it: what is a CPF or numeric CNPJ in some form the
// shop may write goes out as its digits, anything else as not informed, and says why.
TEST(ReadBuyerNumberTest, Cases) {
  struct Case {
    std::string number;
    int indicator;
    std::string digits;
    BuyerProblem problem;
  };
  constexpr BuyerProblem kNone = BuyerProblem::kNone;
  constexpr BuyerProblem kInvalid = BuyerProblem::kInvalid;
  const Case cases[] = {
      {"", kTaxpayerNone, "", kNone},
      {"000.000.000-00", kTaxpayerNone, "", kNone},
      {"11144477735", kTaxpayerCpf, "11144477735", kNone},
      {" 111.444.777-35 ", kTaxpayerCpf, "11144477735", kNone},
      {"111 444 777 35", kTaxpayerCpf, "11144477735", kNone},
      {"00011144477735", kTaxpayerCpf, "00011144477735", kNone},
      {"11.222.333/0001-81", kTaxpayerCnpj, "11222333000181", kNone},
      {"111.444.777-36", kTaxpayerNone, "", kInvalid},
      {"111.111.111-11", kTaxpayerNone, "", kInvalid},
      {"00011111111111", kTaxpayerNone, "", kInvalid},
      {"12.ABC.345/01DE-35", kTaxpayerNone, "", BuyerProblem::kAlphanumeric},
      {"12abc34501de35", kTaxpayerNone, "", BuyerProblem::kAlphanumeric},
      {"12ABC34501DE36", kTaxpayerNone, "", kInvalid},
      {"CONSUMIDOR", kTaxpayerNone, "", kInvalid},
      {"11144477735X", kTaxpayerNone, "", kInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const BuyerNumber buyer = ReadBuyerNumber(c.number);
    EXPECT_EQ(buyer.indicator, c.indicator);
    EXPECT_EQ(buyer.digits, c.digits);
    EXPECT_EQ(buyer.problem, c.problem);
  }
}

TEST(ImForHeaderTest, Cases) {
  struct Case {
    std::string im;
    ImProblem problem;
    std::string digits;
  };
  const Case cases[] = {
      {"4.789.123-5", ImProblem::kNone, "47891235"},
      {"04.789.123-5", ImProblem::kNone, "47891235"},
      {"0000000012345678", ImProblem::kNone, "12345678"},
      {" 1/2 ", ImProblem::kNone, "00000012"},
      {"123456789", ImProblem::kTooManyDigits, ""},
      {"000.000-0", ImProblem::kAllZeros, ""},
      {"ISENTO", ImProblem::kEmpty, ""},
      {"4.567,8", ImProblem::kNotDigits, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.im);
    const ImField field = ImForHeader(c.im);
    EXPECT_EQ(field.problem, c.problem);
    EXPECT_EQ(field.digits, c.digits);
  }
}

// Every Windows-1252 byte that ISO-8859-1 lacks, and every control byte, has its written form.
TEST(PrintableIsoLatin1Test, MapsWhatTheBatchFileCannotHold) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      {"CORTE\r\nBARBA", "CORTE|BARBA"},
      {"A\nB\rC\tD\x01"
       "E\x7F"
       "F",
       "A|B C D E F"},
      {"\x96\x97\x95", "---"},
      {"\x91x\x92 \x93y\x94", "'x' \"y\""},
      {"\x85\x80", "...EUR"},
      {"\x81\x8D\x8F\x90\x9D\x83\x8A\x99", "        "},
      {"Servi\xE7o \xA0\xFF", "Servi\xE7o \xA0\xFF"},  // ISO-8859-1's own characters stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(PrintableIsoLatin1(c.text), c.written);
    EXPECT_EQ(IsPrintableIsoLatin1(c.text), c.text == c.written);
    EXPECT_TRUE(IsPrintableIsoLatin1(PrintableIsoLatin1(c.text)));
  }
}

}  // namespace
}  // namespace vizod
