/*
 * Checks CotepeReader line splitting through ReadLines. ReadLines writes the given bytes to a file
 * in a fresh temporary folder, reads every line, and checks the running line number and that
 * reading past the end keeps failing. The table cases cover line ends, the Ctrl-Z end-of-file byte
 * and the 300-character cut. Further cases place lines across a 1 MiB read boundary, and
 * RecordType is checked on a line shorter than a record type.
 */
#include "convert/cotepe_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/files.h"

namespace vizod {
namespace {

std::vector<std::string> ReadLines(const std::string& bytes) {
  test::TempFolder folder;
  test::WriteFile(folder.Path("TDM.TXT"), bytes);
  CotepeReader reader(folder.Path("TDM.TXT"));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextLine(line)) {
    lines.emplace_back(line);
    // LineNumber must equal the count of lines returned so far, so the first line read is number
    // 1.
    EXPECT_EQ(reader.LineNumber(), static_cast<std::int64_t>(lines.size()));
  }
  // A reader that has reached the end keeps returning false on further calls.
  EXPECT_FALSE(reader.NextLine(line));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(CotepeReaderTest, LineEndsCtrlZAndLength) {
  const std::string x300(300, 'x');
  struct Case {
    const char* name;
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF, LF and a last line without end", "A\r\nB\nC", {"A", "B", "C"}},
      {"no line after the last line end", "A\r\n", {"A"}},
      {"blank lines", "\r\n\n", {"", ""}},
      {"a lone CR is content", "A\rB\n", {"A\rB"}},
      {"Ctrl-Z ends the file inside a line",
       "A\nB\x1a"
       "C\nD\n",
       {"A", "B"}},
      {"Ctrl-Z at a line's start", "A\r\n\x1a\r\nB\r\n", {"A"}},
      {"Ctrl-Z first",
       "\x1a"
       "A\n",
       {}},
      {"300 characters and CR LF", x300 + "\r\nB", {x300, "B"}},
      {"350 characters", x300 + std::string(50, 'y') + "\r\nB", {x300, "B"}},
      {"bytes pass unchanged", "\xC1\xE0\xFF\x80\t \r\n", {"\xC1\xE0\xFF\x80\t "}},
  };
  // The case name is streamed into the failure message so a failing run names the case that broke.
  for (const Case& c : cases) EXPECT_EQ(ReadLines(c.bytes), c.expected) << c.name;
}

TEST(CotepeReaderTest, LinesAcrossTheReadBuffer) {
  // 1 << 20 is 1,048,576 bytes, and the cases below only land on a buffer boundary if the reader
  // reads in blocks of this size.
  const std::size_t kBuffer = std::size_t{1} << 20;
  const std::string x300(300, 'x');
  // CR of a 300-character line as the buffer's last byte, its LF as the next buffer's first.
  const std::string filler(kBuffer - 300 - 2, 'f');
  // The filler line is 1,048,274 characters long, so it also comes back cut to its first 300.
  EXPECT_EQ(ReadLines(filler + "\n" + x300 + "\r\nB"), (Lines{filler.substr(0, 300), x300, "B"}));
  // A Ctrl-Z in a later buffer still ends the file.
  EXPECT_EQ(ReadLines(filler + "\n" + x300 + "\r\nA\r\n\x1a" + "B\r\n"),
            (Lines{filler.substr(0, 300), x300, "A"}));
  // A line longer than the whole buffer.
  const std::string huge(3 * kBuffer, 'h');
  // At 3 MiB this line spans several reads, yet only its first 300 characters are kept and the
  // next line, E01, still comes back whole.
  EXPECT_EQ(ReadLines(huge + "\nE01\n"), (Lines{huge.substr(0, 300), "E01"}));
}

TEST(CotepeReaderTest, TheRecordTypeIsCutByTheLineEnd) {
  // RecordType takes the first three characters, and a two-character line such as E1 yields just
  // those two.
  EXPECT_EQ(RecordType("E14 12345"), "E14");
  EXPECT_EQ(RecordType("E1"), "E1");
}

}  // namespace
}  // namespace vizod
