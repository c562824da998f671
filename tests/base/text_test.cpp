#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace vizod {
namespace {

TEST(TextTest, TrimRemovesBlanksAndControlCharactersOnly) {
  EXPECT_EQ(Trim(" \t\r\n\x01 A B\x1f "), "A B");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // no-break space has a code above 32
  EXPECT_EQ(Trim("   "), "");
}

TEST(TextTest, NamesCompareWithoutAsciiCase) {
  EXPECT_TRUE(EqualsIgnoringAsciiCase("ChavePublica", "CHAVEPUBLICA"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("S\xE3o", "S\xC3O"));  // only ASCII letters fold
  EXPECT_FALSE(EqualsIgnoringAsciiCase("ab", "abc"));
  EXPECT_TRUE(StartsWithIgnoringAsciiCase("chavepublica2", "ChavePublica"));
  EXPECT_FALSE(StartsWithIgnoringAsciiCase("Chave", "ChavePublica"));
}

TEST(TextTest, Windows1252RoundTrip) {
  struct Case {
    std::string utf8;
    std::string windows1252;
  };
  const Case cases[] = {
      {"C:\\Dumps\\", "C:\\Dumps\\"},
      {"São Paulo-SP ç", "S\xE3o Paulo-SP \xE7"},
      {"€ – “x” Š ÿ", "\x80 \x96 \x93x\x94 \x8A \xFF"},
      {"\xC2\x81", "\x81"},  // an unassigned byte stands for the control character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.windows1252) << c.utf8;
    EXPECT_EQ(Windows1252ToUtf8(c.windows1252), c.utf8) << c.utf8;
  }
}

TEST(TextTest, Windows1252MarksWhatItCannotHold) {
  EXPECT_EQ(Utf8ToWindows1252("a\u4E2Db\U0001F600c"), "a?b?c");
  EXPECT_EQ(Utf8ToWindows1252("a\xE3z"), "a?z");      // a lead byte without its tail
  EXPECT_EQ(Utf8ToWindows1252("\xC0\xA1"), "?");      // an overlong form
  EXPECT_EQ(Utf8ToWindows1252("\xED\xA0\x80"), "?");  // a surrogate
}

// Escape sequences and zero bytes from files and printers reach messages as visible text; line
// breaks, tabs and letters outside ASCII pass unchanged.
TEST(TextTest, ControlCharactersInMessagesAreShownAsEscapes) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"\x1B[2J\x1B]0;x\x07", "\\x1B[2J\\x1B]0;x\\x07"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7F", "del\\x7F"},
      {"csi\xC2\x9B"
       "31m",
       "csi\\u009B31m"},
      {"linha\r\nS\xC3\xA3o\tPaulo \xC2\xA0\xE2\x82\xAC",
       "linha\r\nS\xC3\xA3o\tPaulo \xC2\xA0\xE2\x82\xAC"},
  };
  for (const auto& [text, shown] : rows) {
    EXPECT_EQ(ShowControlBytes(text), shown);
    EXPECT_EQ(std::string(UserError(text).what()), shown);
  }
  // A value set into a message shows its line breaks and tabs too.
  EXPECT_EQ(ShowControlBytes("KV\r\n   FAB: 1\tx\x1B[31m", LineBreaks::kShown),
            "KV\\x0D\\x0A   FAB: 1\\x09x\\x1B[31m");
}

}  // namespace
}  // namespace vizod
