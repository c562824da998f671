#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "formats/cotepe.h"
#include "formats/rps.h"

namespace vizod {
namespace {

// A field's value that fills it whole and differs from its neighbours' at every place, so that
// an accessor reading a field's neighbour, or one place off, reads something else.
std::string FillingOf(std::size_t field, FieldKind kind, std::size_t width) {
  std::string value;
  for (std::size_t k = 0; k < width; ++k) {
    value += kind == FieldKind::kText ? static_cast<char>('A' + (field * 5 + k) % 26)
                                      : static_cast<char>('0' + (field * 3 + k) % 10);
  }
  return value;
}

// The description that runs to the line's end is given this many characters.
constexpr std::size_t kOpenWidth = 11;

template <typename Id>
class RecordTableTest : public ::testing::Test {};

using Records =
    ::testing::Types<cotepe::E01, cotepe::E02, cotepe::E12, cotepe::E13, cotepe::E14, cotepe::E15,
                     cotepe::E16, cotepe::E21, rps::Header, rps::Coupon, rps::Trailer>;
TYPED_TEST_SUITE(RecordTableTest, Records);

TYPED_TEST(RecordTableTest, EveryFieldReadsBackWhatWasWrittenInIt) {
  using Id = TypeParam;
  const auto& fields = Layout<Id>::kFields;
  RecordWriter<Id> writer;
  std::vector<std::string> values{std::string(Layout<Id>::kType)};
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const FieldSpec<Id>& field = fields[i];
    const std::size_t width = field.width == kToLineEnd ? kOpenWidth : field.width;
    values.push_back(FillingOf(i, field.kind, width));
    if (field.kind == FieldKind::kText) {
      writer.Text(field.id, values.back());
    } else {
      writer.Digits(field.id, values.back());
    }
  }
  const std::string& line = writer.Line();
  const bool open = fields.back().width == kToLineEnd;
  EXPECT_EQ(line.size(), Layout<Id>::kLength + (open ? kOpenWidth : 0));
  EXPECT_TRUE(IsRecord<Id>(line));
  for (std::size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(Get(line, fields[i].id), values[i]) << fields[i].name;
    EXPECT_EQ(GetChar(line, fields[i].id), values[i][0]) << fields[i].name;
  }
}

TEST(RecordWriter, FillsNumbersWithZerosAndTextsWithBlanks) {
  using cotepe::E13;
  const std::string line = RecordWriter<E13>()
                               .Text(E13::kSerial, "KV01")
                               .Text(E13::kMfLetter, "")
                               .Text(E13::kModel, "MODELO\r\nE14FORJADO")
                               .Number(E13::kUser, 2)
                               .Number(E13::kCrz, 31)
                               .Text(E13::kTotaliser, "01S0500 LONGO")
                               .Digits(E13::kAmount, "1500")
                               .Line();
  EXPECT_EQ(Get(line, E13::kSerial), "KV01                ");
  EXPECT_EQ(Get(line, E13::kMfLetter), " ");
  // A line break in a text would end the record early.
  EXPECT_EQ(Get(line, E13::kModel), "MODELO  E14FORJADO  ");
  EXPECT_EQ(Get(line, E13::kUser), "02");
  EXPECT_EQ(Get(line, E13::kCrz), "000031");
  EXPECT_EQ(Get(line, E13::kTotaliser), "01S0500");
  EXPECT_EQ(Get(line, E13::kAmount), "0000000001500");
}

TEST(RecordWriter, RefusesWhatItsTableDoesNotAllow) {
  using rps::Trailer;
  // A value too wide for its field is never cut.
  EXPECT_THROW(RecordWriter<Trailer>().Number(Trailer::kDetailCount, 12'345'678), FieldTooNarrow);
  // Fields out of order, or a record left short, are faults of the writer.
  EXPECT_THROW(RecordWriter<Trailer>().Number(Trailer::kServicesTotal, 1), std::logic_error);
  RecordWriter<Trailer> part;
  part.Number(Trailer::kDetailCount, 1);
  EXPECT_THROW(part.Line(), std::logic_error);
}

TEST(FieldAccess, FieldsAreCutByTheLineEnd) {
  using cotepe::E14;
  const std::string shortLine = "E14" + std::string(49, 'x') + "123";  // ends inside the COO
  EXPECT_EQ(Get(shortLine, E14::kCoo), "123");
  EXPECT_EQ(Get(shortLine, E14::kIssueDate), "");
  EXPECT_EQ(GetChar(shortLine, E14::kCancel), '\0');
  EXPECT_EQ(Get(std::string_view("3RPS-C"), rps::Coupon::kDescription), "");
  EXPECT_FALSE(IsRecord<E14>("E1"));
}

TEST(ServiceTotaliser, TellsServicesFromGoods) {
  for (const char* code : {"01S0500", "02S0200", "IS1", "NS2", "FS1", "IS1    "}) {
    EXPECT_TRUE(cotepe::IsServiceTotaliser(code)) << code;
  }
  for (const char* code : {"01T1800", "I1", "N1", "F1", "DS", "AS", "Can-S", "OPNF", ""}) {
    EXPECT_FALSE(cotepe::IsServiceTotaliser(code)) << code;
  }
  EXPECT_EQ(cotepe::TotaliserRate("01S0500"), "0500");
  EXPECT_EQ(cotepe::TotaliserRate("01S05"), "05");
  EXPECT_EQ(cotepe::TotaliserRate("IS1"), "");
}

}  // namespace
}  // namespace vizod
